#!/usr/bin/env bash
# Installs the station's Debian packages on this machine with apt-get, checks what they put where,
# runs the installed zanto-host --check (readers on the installed reader stand-in, settings from
# the installed settings file) against a copy of the test database, then purges both packages and
# puts back any settings folder that was there before.
#   check_install.sh [PACKAGE_DIR]     default $ZANTO_TEST_PACKAGE_DIR (set by scripts/test.sh)
set -uo pipefail
dir=${1:-${ZANTO_TEST_PACKAGE_DIR:-}}
if [ -z "$dir" ]; then
  echo "no package folder (scripts/test.sh builds the packages unless ZANTO_PACKAGE_TEST=0): skipped"
  exit 77
fi
# apt-get takes a package file by its path (absolute, or starting with ./).
dir=$(cd "$dir" && pwd) || exit 1
checkpoint_deb=$(ls "$dir"/zanto-checkpoint_*.deb 2>/dev/null | head -n 1)
tools_deb=$(ls "$dir"/zanto-checkpoint-tools_*.deb 2>/dev/null | head -n 1)
if [ -z "$checkpoint_deb" ] || [ -z "$tools_deb" ]; then
  echo "no packages in $dir (scripts/package.sh builds them)"
  exit 1
fi
for p in zanto-checkpoint zanto-checkpoint-tools; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$p is installed on this machine already; the test would remove it: skipped"
    exit 77
  fi
done

T=$(mktemp -d /tmp/zanto-package.XXXXXX)
chmod 755 "$T"
db=zanto_package_$$
ETC=/etc/zanto-checkpoint
pids=()
admin() { PGHOST=$ZANTO_TEST_PGHOST PGPORT=$ZANTO_TEST_PGPORT PGUSER=postgres \
  PGPASSWORD=$ZANTO_TEST_ADMIN_PASSWORD psql -X -q -v ON_ERROR_STOP=1 "$@"; }
export DEBIAN_FRONTEND=noninteractive
# A settings folder of the machine (the demo's) is kept aside and put back afterwards.
[ -d "$ETC" ] && cp -a "$ETC" "$T/etc-before"
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  apt-get purge -y -q zanto-checkpoint zanto-checkpoint-tools >/dev/null 2>&1
  if [ -d "$T/etc-before" ]; then rm -rf "$ETC"; cp -a "$T/etc-before" "$ETC"; fi
  admin -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1
  rm -rf "$T"
}
trap cleanup EXIT INT TERM

passed=0 failed=0
expect() {  # expect NAME COMMAND...
  local name=$1; shift
  if "$@" >/dev/null 2>&1; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED $name"; fi
}

if ! apt-get install -y -q -o Dpkg::Options::=--force-confold "$checkpoint_deb" "$tools_deb" \
  >"$T/apt.log" 2>&1; then
  echo "FAILED apt-get install"; cat "$T/apt.log"; exit 1
fi

# What the packages installed, and where.
expect "host program on the path" test -x /usr/bin/zanto-host
expect "library beside the host" test -f /usr/lib/zanto-checkpoint/libzantocheckpoint.so
expect "database scripts" test -f /usr/share/zanto-checkpoint/db/install.sql
expect "database schema" test -f /usr/share/zanto-checkpoint/db/schema/01_tables.sql
expect "stand-ins" test -x /usr/bin/zanto-reader-sim -a -x /usr/bin/zanto-label-printer \
  -a -x /usr/bin/zanto-platform-sim
expect "settings file" test -f $ETC/checkpoint.ini
if [ ! -d "$T/etc-before" ]; then
  expect "settings file mode 0640" test "$(stat -c %a $ETC/checkpoint.ini)" = 640
fi
expect "settings file is a conffile" \
  bash -c "dpkg-query -W -f='\${Conffiles}' zanto-checkpoint | grep -q '$ETC/checkpoint.ini'"
expect "shared-library dependencies" \
  bash -c "dpkg-query -W -f='\${Depends}' zanto-checkpoint | grep -q libpq5"
expect "tools dependencies" \
  bash -c "dpkg-query -W -f='\${Depends}' zanto-checkpoint-tools | grep -q libc6"

# The installed station check on the test database, with the installed settings file and the
# installed reader stand-in as reader 1.
admin -d postgres -c "CREATE DATABASE $db TEMPLATE $ZANTO_TEST_TEMPLATE" >/dev/null || exit 1
/usr/bin/zanto-reader-sim --link "$T/leitor1" --hold </dev/null >"$T/reader.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "$T/leitor1" ] && break; sleep 0.1; done
# The packaged template, filled in as a station's installer would (a settings file that was
# there before the package was kept by dpkg, so the template is taken from the package itself).
dpkg-deb --fsys-tarfile "$checkpoint_deb" | tar -xO ./etc/zanto-checkpoint/checkpoint.ini |
  sed "s|^role_password =.*|role_password = $ZANTO_ROLE_PASSWORD|;
       s|^# COM1 = .*|COM1 = $T/leitor1|; s|^# LPT1 = .*|LPT1 = $T/lpt1.prn|" >$ETC/checkpoint.ini
out=$(env -u ZANTO_SETTINGS -u ZANTO_ROLE_PASSWORD -u ZANTO_SERIAL_PORTS -u ZANTO_PRINTER_PORTS \
  ClientName=DEMO-STATION ZANTO_DB_PASSWORD=$ZANTO_TEST_LOGIN_PASSWORD \
  /usr/bin/zanto-host --check --server "$ZANTO_TEST_PGHOST:$ZANTO_TEST_PGPORT/$db" \
  --user "$ZANTO_TEST_LOGIN" --company 1 2>&1); rc=$?
if [ "$rc" = 0 ] && grep -q 'station check passed' <<<"$out"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED installed check: exit $rc"; echo "$out"
fi

# Purged: nothing of the packages is left, the settings file included.
apt-get purge -y -q zanto-checkpoint zanto-checkpoint-tools >"$T/apt.log" 2>&1 ||
  { failed=$((failed + 1)); echo "FAILED apt-get purge"; cat "$T/apt.log"; }
expect "host program removed" test ! -e /usr/bin/zanto-host
expect "private folder removed" test ! -e /usr/lib/zanto-checkpoint
expect "settings file purged" test ! -e $ETC/checkpoint.ini
expect "stand-ins removed" test ! -e /usr/bin/zanto-reader-sim

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
