#!/usr/bin/env bash
# The plant's fail-over formation, one command per machine (run as root on that machine, in this
# order): the monitor, then the first data node (it becomes the primary), then the second (its
# synchronous secondary); then the stations' settings. Every connection is TLS with the
# formation's own CA and sslmode=verify-full; each server takes scram-sha-256 logins over TLS from
# the plant's subnet only and listens on its own address only.
#
#   ha-plant.sh monitor --address ADDR --subnet CIDR --nodes ADDR1[:PORT1],ADDR2[:PORT2]
#                       [--port PORT] [--dir DIR] [--service systemd|background]
#       makes the formation's CA (DIR/tls/ca.key stays on this machine, root only), the passwords
#       (DIR/secrets) and each node's certificate, creates and starts the monitor on ADDR:PORT and
#       leaves each node's join folder in DIR/join/node1 and DIR/join/node2 (its certificate and
#       key, the CA, the passwords and where it listens), to be copied to that node's machine.
#   ha-plant.sh node --join FOLDER [--dir DIR] [--service systemd|background]
#       creates the data node the join folder describes and starts it: the formation's first node
#       becomes the primary, the second is copied from it and becomes its synchronous secondary.
#       Returns once the node is the primary or streams from it.
#   ha-plant.sh hosts [--dir DIR] [--database DB]     (on the monitor's machine)
#       prints the stations' host list (their SERVER NAME) and the CA they install, PEM.
#
# DIR is the formation's folder on each machine (default /var/lib/zanto-checkpoint/ha; the same
# path on every machine); a folder holding anything but a formation is refused. Ports default to
# 5432. Each machine's service is written as DIR/systemd/pgautofailover-NAME.service (pg_autoctl
# show systemd, checked with systemd-analyze) and, with --service systemd (the default where
# systemd runs), installed in /etc/systemd/system, enabled and started; --service background runs
# it in the background instead (machines without systemd, and the tests). No password is shown,
# put in a command line or given to the servers' environment: they stay in DIR/secrets and
# pg_autoctl's password file, root's and the postgres account's only.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/ha-lib.sh"
HA_NET=  # the machine this runs on; never the tests' namespaces
HA_TLS=1

usage() {
  sed -n '/^#   ha-plant.sh/,/^#$/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
die() { echo "ha-plant: $*" >&2; exit 1; }

[ $# -gt 0 ] || usage
CMD=$1; shift
DIR=/var/lib/zanto-checkpoint/ha
PORT=5432 ADDRESS= SUBNET= NODES= JOIN= DB=zanto
HA_SERVICE=background
[ -d /run/systemd/system ] && HA_SERVICE=systemd
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --dir) DIR=$2 ;;
    --port) PORT=$2 ;;
    --address) ADDRESS=$2 ;;
    --subnet) SUBNET=$2 ;;
    --nodes) NODES=$2 ;;
    --join) JOIN=$2 ;;
    --database) DB=$2 ;;
    --service) HA_SERVICE=$2 ;;
    *) usage ;;
  esac
  shift 2
done

# What reaches a file, a command line or pg_hba is checked first.
valid_port() { [[ $1 =~ ^[0-9]{1,5}$ ]] && [ "$1" -ge 1 ] && [ "$1" -le 65535 ]; }
# An IPv4 address or a host name (what the certificate names and the nodes connect to).
valid_address() { [[ $1 =~ ^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$ ]]; }
valid_subnet() {
  [[ $1 =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})/([0-9]{1,2})$ ]] &&
    [ "${BASH_REMATCH[1]}" -le 255 ] && [ "${BASH_REMATCH[2]}" -le 255 ] &&
    [ "${BASH_REMATCH[3]}" -le 255 ] && [ "${BASH_REMATCH[4]}" -le 255 ] &&
    [ "${BASH_REMATCH[5]}" -ge 8 ] && [ "${BASH_REMATCH[5]}" -le 32 ]
}
case $HA_SERVICE in systemd | background) ;; *) die "--service is systemd or background: $HA_SERVICE" ;; esac
valid_port "$PORT" || die "invalid port: $PORT"
[[ $DB =~ ^[a-z_][a-z0-9_]*$ ]] || die "invalid database name: $DB"
[ "$(id -u)" -eq 0 ] || die "run as root (the servers run as postgres)"

HA_DIR=$(realpath -m "$DIR")
why=$(ha_dir_usable "$HA_DIR" 2>&1) || die "$why"
if [ "$CMD" != hosts ]; then
  command -v pg_autoctl >/dev/null || die "pg_autoctl is missing: run scripts/install-deps.sh"
fi

# port_free PORT: nothing listens on it here.
port_free() { ! ss -Htln | awk '{ print $4 }' | grep -q ":$1$"; }

# The node's settings as the join folder gives them (name, address, port, monitor, subnet): plain
# NAME=value lines, read without running them.
join_value() { sed -n "s/^$1=//p" "$JOIN/node.conf" | head -n 1; }

case $CMD in
  monitor)
    valid_address "$ADDRESS" || die "--address: the monitor's address on the plant network (got '$ADDRESS')"
    valid_subnet "$SUBNET" || die "--subnet: the plant's subnet as A.B.C.D/N (got '$SUBNET')"
    IFS=, read -r -a lista <<<"$NODES"
    [ ${#lista[@]} -eq 2 ] || die "--nodes: the two data nodes, ADDR1[:PORT1],ADDR2[:PORT2] (got '$NODES')"
    addrs=() ports=()
    for item in "${lista[@]}"; do
      addr=${item%:*} nport=5432
      [[ $item == *:* ]] && nport=${item##*:}
      valid_address "$addr" && valid_port "$nport" || die "--nodes: invalid node '$item'"
      addrs+=("$addr") ports+=("$nport")
    done
    [ -d "$HA_DIR/monitor" ] && die "$HA_DIR/monitor exists: this machine has a monitor already"
    port_free "$PORT" || die "port $PORT is in use"
    ha_layout
    HA_PORT=$PORT HA_ALLOW=$SUBNET
    ha_secrets_make
    ha_pgpass_write "$PORT"
    ha_tls_ca || die "the formation's CA was not made"
    ha_tls_cert monitor "$ADDRESS" || die "the monitor's certificate was not made"
    ha_monitor_create "$ADDRESS" || die "the monitor was not created (see $HA_DIR/logs/monitor.log)"
    # Each node's join folder: what its machine needs and nothing more (not the CA's key).
    for i in 0 1; do
      node=node$((i + 1)) addr=${addrs[$i]} nport=${ports[$i]}
      ha_tls_cert "$node" "$addr" || die "the certificate of $node was not made"
      j=$HA_DIR/join/$node
      rm -rf "$j"
      mkdir -p "$j"
      chmod 700 "$HA_DIR/join" "$j"
      cp "$HA_DIR/tls/ca.crt" "$j/ca.crt"
      mv "$HA_DIR/tls/$node.crt" "$j/node.crt"
      mv "$HA_DIR/tls/$node.key" "$j/node.key"
      (umask 077; cp "$HA_DIR/secrets" "$j/secrets")
      printf 'NAME=%s\nADDRESS=%s\nPORT=%s\nMONITOR=%s:%s\nSUBNET=%s\n' \
        "$node" "$addr" "$nport" "$ADDRESS" "$PORT" "$SUBNET" >"$j/node.conf"
      chown -R root: "$j"
      chmod 600 "$j"/*
    done
    echo "ha-plant: the monitor runs on $ADDRESS:$PORT (TLS, logins from $SUBNET only)"
    echo "ha-plant: its service: $HA_DIR/systemd/pgautofailover-monitor.service ($HA_SERVICE)"
    for node in node1 node2; do
      echo "ha-plant: copy $HA_DIR/join/$node to $(sed -n 's/^ADDRESS=//p' "$HA_DIR/join/$node/node.conf") as root (it holds the formation's passwords), for example"
      echo "    scp -rp $HA_DIR/join/$node root@$(sed -n 's/^ADDRESS=//p' "$HA_DIR/join/$node/node.conf"):/root/zanto-join"
      echo "  then run there: scripts/ha-plant.sh node --join /root/zanto-join   (node1 first)"
    done
    ;;

  node)
    [ -n "$JOIN" ] && [ -f "$JOIN/node.conf" ] && [ -f "$JOIN/secrets" ] && [ -f "$JOIN/node.key" ] ||
      die "--join: the node's join folder as the monitor's command made it (got '$JOIN')"
    NODE=$(join_value NAME) ADDRESS=$(join_value ADDRESS) NPORT=$(join_value PORT)
    MONITOR=$(join_value MONITOR) SUBNET=$(join_value SUBNET)
    [[ $NODE == node[12] ]] && valid_address "$ADDRESS" && valid_port "$NPORT" &&
      valid_address "${MONITOR%:*}" && valid_port "${MONITOR##*:}" && valid_subnet "$SUBNET" ||
      die "$JOIN/node.conf is not a join folder's"
    # The passwords as the monitor's command wrote them, read as values (never run).
    for v in HA_SUPERUSER_PASSWORD HA_MONITOR_PASSWORD HA_REPLICATION_PASSWORD; do
      value=$(sed -n "s/^$v=//p" "$JOIN/secrets" | head -n 1)
      [[ $value =~ ^[A-Za-z0-9]+$ ]] || die "$JOIN/secrets lacks $v"
      printf -v "$v" %s "$value"
    done
    [ -d "$HA_DIR/$NODE" ] && die "$HA_DIR/$NODE exists: this machine has $NODE already"
    port_free "$NPORT" || die "port $NPORT is in use"
    ha_layout
    HA_PORT=${MONITOR##*:} HA_ALLOW=$SUBNET HA_NODE_PORT[$NODE]=$NPORT
    mkdir -p "$HA_DIR/tls"
    chmod 755 "$HA_DIR/tls"
    install -m 644 "$JOIN/ca.crt" "$HA_DIR/tls/ca.crt.new" && mv "$HA_DIR/tls/ca.crt.new" "$HA_DIR/tls/ca.crt"
    install -o postgres -g postgres -m 644 "$JOIN/node.crt" "$HA_DIR/tls/$NODE.crt"
    install -o postgres -g postgres -m 600 "$JOIN/node.key" "$HA_DIR/tls/$NODE.key"
    (umask 077; cp "$JOIN/secrets" "$HA_DIR/secrets.new" && mv "$HA_DIR/secrets.new" "$HA_DIR/secrets")
    ha_pgpass_write "$HA_PORT"
    uri=$(ha_monitor_uri "${MONITOR%:*}" "$HA_PORT")
    # The first node of the formation starts it; the monitor says whether one is there already.
    n=$(ha_as_postgres psql -X -At -d "$uri" -c "SELECT count(*) FROM pgautofailover.current_state('default')" 2>&1) ||
      die "the monitor at $MONITOR does not answer: $n"
    [[ $n =~ ^[0-9]+$ ]] || die "the monitor at $MONITOR answered: $n"
    first=0
    [ "$n" = 0 ] && first=1
    ha_node_create "$NODE" "$ADDRESS" "$uri" "$first" || die "$NODE was not created (see $HA_DIR/logs/$NODE.log)"
    if [ "$first" = 1 ]; then
      echo "ha-plant: $NODE is the formation's primary on $ADDRESS:$NPORT"
    else
      echo "ha-plant: $NODE is the synchronous secondary on $ADDRESS:$NPORT"
    fi
    echo "ha-plant: its service: $HA_DIR/systemd/pgautofailover-$NODE.service ($HA_SERVICE)"
    ;;

  hosts)
    [ -d "$HA_DIR/monitor" ] || die "no monitor in $HA_DIR: run this on the monitor's machine"
    [ -f "$HA_DIR/tls/ca.crt" ] || die "no CA in $HA_DIR/tls"
    HA_PORT=$(ha_as_postgres pg_autoctl config get --pgdata "$HA_DIR/monitor" postgresql.port 2>/dev/null) ||
      die "no monitor's configuration in $HA_DIR"
    lista=$(ha_psql monitor -d pg_auto_failover -Atc \
      "SELECT string_agg(nodehost || ':' || nodeport, ',' ORDER BY nodeid) FROM pgautofailover.node") ||
      die "the monitor does not answer"
    [ -n "$lista" ] || die "the formation has no data node yet"
    echo "host list: $lista"
    echo "SERVER NAME: $lista/$DB   (zanto-host --server $lista/$DB)"
    echo "On every station, in /etc/zanto-checkpoint/checkpoint.ini:"
    echo "  [database]"
    echo "  ca_file = /etc/zanto-checkpoint/db-ca.crt"
    echo "and the formation's CA as /etc/zanto-checkpoint/db-ca.crt (root:zanto, mode 0644):"
    cat "$HA_DIR/tls/ca.crt"
    ;;

  *) usage ;;
esac
