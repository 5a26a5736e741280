#!/usr/bin/env bash
# scripts/ha-plant.sh refuses what it must not take, before it makes or changes anything: a
# folder that is not a formation's, values that would reach pg_hba, certificates or command lines
# unchecked, and a join folder whose values or passwords are not what the monitor's command
# writes (they are read as values, never run). Needs root (the commands do); exits 77 otherwise.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PLANT=$ROOT/scripts/ha-plant.sh
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root"; exit 77; }
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
failures=0

mkdir "$W/planted"
echo "keep" >"$W/planted/notes.txt"
# join FOLDER NODE_CONF SECRETS: a join folder as the monitor's command leaves it, with the given
# node.conf and secrets.
join() {
  mkdir -p "$1"
  printf '%b' "$2" >"$1/node.conf"
  printf '%b' "$3" >"$1/secrets"
  : >"$1/node.key"; : >"$1/node.crt"; : >"$1/ca.crt"
}
conf='NAME=node1\nADDRESS=10.0.0.3\nPORT=5432\nMONITOR=10.0.0.2:5432\n'
secrets='HA_SUPERUSER_PASSWORD=abc\nHA_MONITOR_PASSWORD=def\nHA_REPLICATION_PASSWORD=ghi\n'
join "$W/join-subnet" "${conf}SUBNET=0.0.0.0/0 trust\n" "$secrets"
join "$W/join-name" "NAME=../etc\nADDRESS=10.0.0.3\nPORT=5432\nMONITOR=10.0.0.2:5432\nSUBNET=10.0.0.0/24\n" "$secrets"
join "$W/join-secret" "${conf}SUBNET=10.0.0.0/24\n" \
  "HA_SUPERUSER_PASSWORD=abc\nHA_MONITOR_PASSWORD=\$(touch $W/ran)\nHA_REPLICATION_PASSWORD=ghi\n"

m=(monitor --dir "$W/new" --address 10.0.0.2 --subnet 10.0.0.0/24)
# case name | arguments (shell words) | text expected on stderr
cases=(
  "a folder holding something else|monitor --dir $W/planted --address 10.0.0.2 --subnet 10.0.0.0/24 --nodes 10.0.0.3,10.0.0.4|is not a formation folder"
  "a system folder|hosts --dir /etc|refusing /etc"
  "a subnet carrying pg_hba words|${m[*]} --subnet '10.0.0.0/24 trust' --nodes 10.0.0.3,10.0.0.4|--subnet"
  "a subnet out of range|${m[*]} --subnet 10.0.0.300/24 --nodes 10.0.0.3,10.0.0.4|--subnet"
  "an address with shell characters|${m[*]} --address '10.0.0.2;id' --nodes 10.0.0.3,10.0.0.4|--address"
  "one data node|${m[*]} --nodes 10.0.0.3|--nodes: the two data nodes"
  "a node with a space in it|${m[*]} --nodes '10.0.0.3,x y'|invalid node 'x y'"
  "a node's port out of range|${m[*]} --nodes 10.0.0.3:70000,10.0.0.4|invalid node '10.0.0.3:70000'"
  "the monitor's port out of range|${m[*]} --port 70000 --nodes 10.0.0.3,10.0.0.4|invalid port"
  "an unknown service manager|${m[*]} --nodes 10.0.0.3,10.0.0.4 --service cron|--service"
  "no join folder|node --dir $W/new --join $W/none|--join"
  "a join folder opening pg_hba to everyone|node --dir $W/new --join $W/join-subnet|is not a join folder's"
  "a join folder naming a path as the node|node --dir $W/new --join $W/join-name|is not a join folder's"
  "a join folder whose password runs a command|node --dir $W/new --join $W/join-secret|lacks HA_MONITOR_PASSWORD"
  "hosts where no monitor is|hosts --dir $W/new|no monitor"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name words expected <<<"$c"
  eval "args=($words)"
  out=$("$PLANT" "${args[@]}" 2>&1)
  rc=$?
  problem=
  [ $rc -ne 0 ] || problem="accepted"
  grep -qF -- "$expected" <<<"$out" || problem="${problem:+$problem; }no \"$expected\" in: $out"
  [ -e "$W/new" ] && problem="${problem:+$problem; }$W/new was made"
  [ -e "$W/ran" ] && problem="${problem:+$problem; }a password was run as a command"
  [ "$(cat "$W/planted/notes.txt")" = keep ] && [ "$(ls -A "$W/planted")" = notes.txt ] ||
    problem="${problem:+$problem; }the planted folder was changed"
  if [ -n "$problem" ]; then
    echo "FAIL: $name: $problem"
    failures=$((failures + 1))
  fi
  rm -rf "$W/new" "$W/ran"
done
[ $failures -eq 0 ] && echo "ha-plant.sh refused all ${#cases[@]} cases, changing nothing"
exit $((failures > 0))
