# The fail-over formation on this machine (sourced, not run): a pg_auto_failover monitor and two
# PostgreSQL nodes (primary and synchronous secondary) on 127.0.0.1 only, each with a port of its
# own, every file under one folder. Every process runs under the postgres account.
#
#   ha_start DIR PORT   monitor on PORT, nodes on PORT+1 and PORT+2; exports HA_HOSTS
#                       ("127.0.0.1:P1,127.0.0.1:P2"), PGUSER and PGPASSWORD (the nodes' superuser)
#   ha_stop             stops every process ha_start started (also after a failed start)
#   ha_state            the monitor's view of the nodes (pg_autoctl show state)
#   ha_primary          name of the node the monitor holds as primary (node1 or node2)
#   ha_kill NODE        SIGKILL of the node's keeper and its PostgreSQL server
#   ha_restart NODE     starts the node's keeper again (a killed old primary rejoins)
#   ha_wait_healthy S   until one primary and one secondary are reported, at most S seconds
#   ha_link NODE up|down  the node's network link (only on a formation with a network)
#
# A plant's formation (three machines) is made by scripts/ha-plant.sh, one command per machine,
# with the functions below (ha_monitor_create, ha_node_create) in their network form (HA_TLS
# set, HA_ALLOW the plant's subnet): every connection TLS with the formation's own CA (DIR/tls),
# verified with sslmode=verify-full, and pg_hba taking scram-sha-256 logins over TLS from
# HA_ALLOW only, the monitor's health checks included.
#
# With HA_NET set (a short name prefix) and HA_SUBNET (the first three parts of a private /24,
# e.g. 10.237.5), ha_start builds such a plant on this machine: a network namespace per machine
# (HA_NET+m, +1, +2, addresses .2, .3, .4) on one bridge (HA_NET+br, the host's address .1, which
# is where the stations are), and runs ha-plant.sh's commands in them, as a plant does; it
# exports HA_CA (the CA the stations install, as the hosts command printed it). ha_stop removes
# the network.
#
# Passwords: the nodes' superuser, the monitor's login (autoctl_node) and replication
# (pgautofailover_replicator) each get a random one, kept in DIR/secrets (mode 600, root) and the
# last two in DIR/config/pgpass for pg_autoctl (postgres only); every TCP login uses scram-sha-256. The only passwordless TCP login is pgautofailover_monitor, a role
# without privileges that the monitor uses to see whether a node answers. Local sockets live in
# DIR/sock, reachable by the postgres account (and root) only.
#
# Timings for a plant line (see the README): the monitor checks each node every second (1 s connect
# limit, one retry after 0.5 s) and declares it unhealthy after 3 s without an answer or a report;
# it promotes the secondary once the old primary has had 6 s to step down; a primary's keeper that
# reaches neither the monitor nor a secondary stops taking writes after 4 s.

HA_DIR=
HA_PORT=
HA_MARK=.zanto-ha-formation  # the file that marks a folder as a formation's
HA_NET=${HA_NET:-}
HA_SUBNET=${HA_SUBNET:-}
HA_TLS=         # set: the network form (TLS, pg_hba for HA_ALLOW)
HA_ALLOW=       # the subnet (CIDR) whose TLS logins the nodes take
HA_SERVICE=background  # how a node's service is started: background (ha_run) or systemd
HA_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
declare -A HA_KEEPER  # node -> PID of its pg_autoctl service started here
declare -A HA_NODE_PORT  # node -> its port, when not the formation's default (ha_node_port)

ha_bindir() { ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1; }

# Runs a command as postgres with the formation's pg_autoctl environment and nothing else of the
# caller's (env -i): the servers it starts inherit it, and the caller's passwords (the login's, the
# role's, PGPASSWORD) have no business there; a server also reads PGPORT at start.
# With HA_ON=NODE on a formation with a network, the command runs on that node's machine.
ha_as_postgres() {
  local on=()
  [ -n "$HA_NET" ] && [ -n "${HA_ON:-}" ] && on=(ip netns exec "$(ha_ns "$HA_ON")")
  "${on[@]}" runuser -u postgres -- env -i HOME=/var/lib/postgresql LANG=C.UTF-8 \
    PATH="$(ha_bindir):/usr/local/bin:/usr/bin:/bin" \
    XDG_CONFIG_HOME="$HA_DIR/config" XDG_DATA_HOME="$HA_DIR/share" XDG_RUNTIME_DIR="$HA_DIR/run" \
    PGHOST="$HA_DIR/sock" PGPASSFILE="$HA_DIR/config/pgpass" "$@"
}

# The address other machines reach a node at, and its namespace.
ha_addr() {
  if [ -z "$HA_NET" ]; then echo 127.0.0.1; return; fi
  case $1 in
    monitor) echo "$HA_SUBNET.2" ;;
    node1) echo "$HA_SUBNET.3" ;;
    node2) echo "$HA_SUBNET.4" ;;
  esac
}
ha_ns() {
  case $1 in
    monitor) echo "${HA_NET}m" ;;
    node1) echo "${HA_NET}1" ;;
    node2) echo "${HA_NET}2" ;;
  esac
}

# The bridge and a namespace per node, each joined to the bridge by a veth pair. No route leads
# anywhere else: the namespaces know only their /24.
ha_net_up() {
  local node ns
  ip link add "${HA_NET}br" type bridge || return 1
  ip addr add "$HA_SUBNET.1/24" dev "${HA_NET}br" && ip link set "${HA_NET}br" up || return 1
  for node in monitor node1 node2; do
    ns=$(ha_ns "$node")
    ip netns add "$ns" && ip link add "${ns}h" type veth peer name "${ns}n" &&
      ip link set "${ns}h" master "${HA_NET}br" && ip link set "${ns}h" up &&
      ip link set "${ns}n" netns "$ns" && ip -n "$ns" link set lo up &&
      ip -n "$ns" addr add "$(ha_addr "$node")/24" dev "${ns}n" &&
      ip -n "$ns" link set "${ns}n" up || return 1
  done
}
ha_net_down() {
  local node ns
  [ -n "$HA_NET" ] || return 0
  for node in monitor node1 node2; do
    ns=$(ha_ns "$node")
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -KILL 2>/dev/null
    ip netns del "$ns" 2>/dev/null
    ip link del "${ns}h" 2>/dev/null
  done
  ip link del "${HA_NET}br" 2>/dev/null
  return 0
}
ha_link() { ip -n "$(ha_ns "$1")" link set "$(ha_ns "$1")n" "$2"; }

# The formation's CA in DIR/tls (its key root's only), made once, on the monitor's machine.
ha_tls_ca() {
  local d=$HA_DIR/tls
  mkdir -p "$d"
  chmod 755 "$d"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=zanto formation CA" \
    -keyout "$d/ca.key" -out "$d/ca.crt" 2>/dev/null || return 1
  chmod 600 "$d/ca.key"
}

# ha_tls_cert NAME ADDR: DIR/tls/NAME.crt and .key, signed by the formation's CA, naming ADDR (an
# IPv4 address or a host name) as the name that sslmode=verify-full checks. The key is the postgres
# account's only.
ha_tls_cert() {
  local d=$HA_DIR/tls name=$1 addr=$2 san
  if [[ $addr =~ ^[0-9.]+$ ]]; then san=IP:$addr; else san=DNS:$addr; fi
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$addr" -keyout "$d/$name.key" \
    -out "$d/$name.csr" 2>/dev/null &&
    openssl x509 -req -in "$d/$name.csr" -CA "$d/ca.crt" -CAkey "$d/ca.key" -CAcreateserial \
      -days 3650 -out "$d/$name.crt" -extfile <(printf 'subjectAltName=%s\n' "$san") \
      2>/dev/null || return 1
  rm -f "$d/$name.csr"
  chown postgres: "$d/$name.key" "$d/$name.crt"
  chmod 600 "$d/$name.key"
}

# pg_autoctl's options for a node's network security (pg_hba is written by ha_initdb on a network).
ha_ssl_options() {
  if [ -z "$HA_TLS" ]; then echo --auth scram-sha-256 --no-ssl; return; fi
  echo --ssl-ca-file "$HA_DIR/tls/ca.crt" --server-cert "$HA_DIR/tls/$1.crt" \
    --server-key "$HA_DIR/tls/$1.key" --ssl-mode verify-full --skip-pg-hba
}

ha_node_port() {
  [ -n "${HA_NODE_PORT[$1]:-}" ] && { echo "${HA_NODE_PORT[$1]}"; return; }
  case $1 in
    monitor) echo "$HA_PORT" ;;
    node1) echo $((HA_PORT + 1)) ;;
    node2) echo $((HA_PORT + 2)) ;;
  esac
}

# psql as the local superuser over the private socket.
ha_psql() {
  local node=$1; shift
  runuser -u postgres -- psql -X -q -v ON_ERROR_STOP=1 -h "$HA_DIR/sock" \
    -p "$(ha_node_port "$node")" "$@"
}

# Starts the keeper (or the monitor's service) of a node in the background, logging to DIR/logs.
ha_run() {
  local node=$1
  HA_ON=$node ha_as_postgres pg_autoctl run --pgdata "$HA_DIR/$node" >>"$HA_DIR/logs/$node.log" 2>&1 &
  HA_KEEPER[$node]=$!
}

ha_postmaster_pid() { [ -f "$HA_DIR/$1/postmaster.pid" ] && head -n 1 "$HA_DIR/$1/postmaster.pid"; }

# A process and all its descendants.
ha_tree() {
  local p
  echo "$1"
  for p in $(pgrep -P "$1"); do ha_tree "$p"; done
}

# A data folder made here rather than by pg_autoctl, so that its server never listens where this
# formation does not want it: passwords for every TCP login (pg_autoctl adds its own lines), local
# sockets in the private socket folder only.
ha_initdb() {
  local pgdata=$1 pwfile
  mkdir -p "$pgdata"
  chown postgres: "$pgdata"
  chmod 700 "$pgdata"
  pwfile=$HA_DIR/initdb.pw
  (umask 077; echo "$HA_SUPERUSER_PASSWORD" >"$pwfile")
  chown postgres "$pwfile"
  runuser -u postgres -- "$(ha_bindir)/initdb" -D "$pgdata" -U postgres --pwfile="$pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
  rm -f "$pwfile"
  echo "include_if_exists 'postgresql-plant.conf'" >>"$pgdata/postgresql.conf"
  cat >"$pgdata/postgresql-plant.conf" <<EOF
unix_socket_directories = '$HA_DIR/sock'
unix_socket_permissions = 0700
password_encryption = 'scram-sha-256'
# A standby that silently vanished (a cut link) is dropped by the primary's sender after 3 s, so
# that the formation sees it gone instead of after a minute.
wal_sender_timeout = '3s'
EOF
  chown postgres: "$pgdata/postgresql-plant.conf"
  if [ -n "$HA_TLS" ]; then
    # The plant's subnet only, over TLS, with a password for every login; local sockets in the
    # private socket folder.
    printf '%s\n' "local all all trust" \
      "hostssl all all $HA_ALLOW scram-sha-256" \
      "hostssl replication all $HA_ALLOW scram-sha-256" >"$pgdata/pg_hba.conf"
    chown postgres: "$pgdata/pg_hba.conf"
  fi
}

# ha_wait_sql NODE SECONDS SQL: until SQL on NODE prints "t".
ha_wait_sql() {
  local node=$1 limit=$((SECONDS + $2)) sql=$3
  while [ $SECONDS -lt $limit ]; do
    [ "$(ha_psql "$node" -d postgres -Atc "$sql" 2>/dev/null)" = t ] && return 0
    sleep 0.5
  done
  return 1
}

ha_state() {
  ha_as_postgres pg_autoctl show state --pgdata "$HA_DIR/monitor" 2>/dev/null
}

# Reported state of a node on the monitor (primary, secondary, single, wait_primary, ...).
ha_node_state() {
  ha_psql monitor -d pg_auto_failover -Atc \
    "SELECT reportedstate FROM pgautofailover.node WHERE nodename = '$1'" 2>/dev/null
}

ha_primary() {
  ha_psql monitor -d pg_auto_failover -Atc \
    "SELECT nodename FROM pgautofailover.node
      WHERE reportedstate IN ('primary', 'single', 'wait_primary')
        AND goalstate IN ('primary', 'single', 'wait_primary') LIMIT 1" 2>/dev/null
}

ha_wait_healthy() {
  local limit=$((SECONDS + $1))
  while [ $SECONDS -lt $limit ]; do
    [ "$(ha_psql monitor -d pg_auto_failover -Atc \
      "SELECT count(*) FILTER (WHERE reportedstate = 'primary' AND goalstate = 'primary')
              || '/' || count(*) FILTER (WHERE reportedstate = 'secondary' AND goalstate = 'secondary')
         FROM pgautofailover.node" 2>/dev/null)" = 1/1 ] && return 0
    sleep 0.5
  done
  return 1
}

# The formation's folders under DIR (the mark first, so that a failed start is cleaned up as a
# formation's): sockets, pg_autoctl's files and logs, the private ones for postgres only.
ha_layout() {
  mkdir -p "$HA_DIR"/{config,share,run,sock,logs}
  touch "$HA_DIR/$HA_MARK"
  chmod 755 "$HA_DIR"
  chown postgres: "$HA_DIR" "$HA_DIR"/{config,share,run,sock,logs}
  chmod 700 "$HA_DIR"/{config,share,run,sock}
}

# Random passwords for the nodes' superuser, the monitor's login and replication, in DIR/secrets
# (root only), made once for the formation and loaded into this shell.
ha_secrets_make() {
  (umask 077; {
    echo "HA_SUPERUSER_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    echo "HA_MONITOR_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
    echo "HA_REPLICATION_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  } >"$HA_DIR/secrets")
  . "$HA_DIR/secrets"
}

# ha_pgpass_write MONITOR_PORT: the monitor's and the replication login's passwords reach
# pg_autoctl, pg_basebackup and the secondary's streaming through a password file, never through a
# command line; in the network form, the monitor's health checks too.
ha_pgpass_write() {
  local todos=127.0.0.1
  [ -n "$HA_TLS" ] && todos='*'
  (umask 077; {
    echo "$todos:$1:pg_auto_failover:autoctl_node:$HA_MONITOR_PASSWORD"
    echo "$todos:*:*:pgautofailover_replicator:$HA_REPLICATION_PASSWORD"
    [ -n "$HA_TLS" ] && echo "*:*:postgres:pgautofailover_monitor:$HA_MONITOR_PASSWORD"
  } >"$HA_DIR/config/pgpass")
  chown postgres "$HA_DIR/config/pgpass"
}

# The node's systemd service as pg_autoctl prints it, in DIR/systemd/pgautofailover-NODE.service
# (what a plant installs), checked with systemd-analyze where it is installed. pg_autoctl's unit
# names only PGDATA; this formation keeps pg_autoctl's files, its sockets and its password file
# under DIR, so the service is given the same variables as ha_as_postgres gives (no secret among
# them: the passwords stay in the password file).
ha_systemd_unit() {
  local node=$1 unit
  mkdir -p "$HA_DIR/systemd"
  unit=$HA_DIR/systemd/pgautofailover-$node.service
  ha_as_postgres pg_autoctl show systemd --pgdata "$HA_DIR/$node" 2>/dev/null |
    awk -v d="$HA_DIR" -v path="$(ha_bindir):/usr/local/bin:/usr/bin:/bin" '
      { print }
      /^\[Service\]/ {
        print "Environment = LANG=C.UTF-8 PATH=" path
        print "Environment = XDG_CONFIG_HOME=" d "/config XDG_DATA_HOME=" d "/share XDG_RUNTIME_DIR=" d "/run"
        print "Environment = PGHOST=" d "/sock PGPASSFILE=" d "/config/pgpass"
      }' >"$unit" || return 1
  grep -q '^ExecStart' "$unit" || { echo "ha: pg_autoctl printed no unit for $node" >&2; return 1; }
  if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify "$unit" >"$HA_DIR/logs/systemd-$node.log" 2>&1 ||
      { cat "$HA_DIR/logs/systemd-$node.log" >&2; return 1; }
  fi
}

# Starts the node's service: its systemd unit (installed, enabled and started), or in the
# background here (ha_run; for the tests and machines without systemd). The unit is written either way.
ha_service() {
  local node=$1
  ha_systemd_unit "$node" || return 1
  if [ "$HA_SERVICE" = systemd ]; then
    cp "$HA_DIR/systemd/pgautofailover-$node.service" /etc/systemd/system/ &&
      systemctl daemon-reload && systemctl enable --now "pgautofailover-$node.service" >/dev/null
  else
    ha_run "$node"
  fi
}

# ha_monitor_create ADDR: the monitor on ADDR:HA_PORT (listening there only), with the
# formation's timings (README) and its login's password, its service started.
ha_monitor_create() {
  local addr=$1
  ha_initdb "$HA_DIR/monitor"
  HA_ON=monitor ha_as_postgres pg_autoctl create monitor --pgdata "$HA_DIR/monitor" --pgport "$HA_PORT" \
    --pgctl "$(ha_bindir)/pg_ctl" --hostname "$addr" $(ha_ssl_options monitor) \
    >>"$HA_DIR/logs/monitor.log" 2>&1 || { echo "ha: monitor not created (see $HA_DIR/logs/monitor.log)" >&2; return 1; }
  ha_as_postgres pg_autoctl config set --pgdata "$HA_DIR/monitor" \
    postgresql.listen_addresses "$addr" >/dev/null || return 1
  ha_service monitor || { echo "ha: the monitor's service did not start" >&2; return 1; }
  ha_wait_sql monitor 60 "SELECT count(*) = 1 FROM pg_database WHERE datname = 'pg_auto_failover'" ||
    { echo "ha: monitor did not start (see $HA_DIR/logs/monitor.log)" >&2; return 1; }
  HA_MONITOR_PASSWORD=$HA_MONITOR_PASSWORD ha_psql monitor -d pg_auto_failover >/dev/null <<'SQL' || return 1
SET log_statement = 'none';
SET log_min_error_statement = 'panic';
SET log_min_duration_statement = -1;
\getenv senha HA_MONITOR_PASSWORD
ALTER ROLE autoctl_node PASSWORD :'senha';
ALTER SYSTEM SET pgautofailover.health_check_period = 1000;
ALTER SYSTEM SET pgautofailover.health_check_timeout = 1000;
ALTER SYSTEM SET pgautofailover.health_check_max_retries = 1;
ALTER SYSTEM SET pgautofailover.health_check_retry_delay = 500;
ALTER SYSTEM SET pgautofailover.node_considered_unhealthy_timeout = 3000;
ALTER SYSTEM SET pgautofailover.primary_demote_timeout = 6000;
SELECT pg_reload_conf();
SQL
}

# ha_monitor_uri ADDR PORT: how the nodes reach the monitor.
ha_monitor_uri() {
  if [ -n "$HA_TLS" ]; then
    echo "postgres://autoctl_node@$1:$2/pg_auto_failover?sslmode=verify-full&sslrootcert=$HA_DIR/tls/ca.crt"
  else
    echo "postgres://autoctl_node@$1:$2/pg_auto_failover?sslmode=disable"
  fi
}

# ha_node_create NODE ADDR MONITOR_URI FIRST: a data node on ADDR:(ha_node_port NODE) joining the
# monitor, its service started. The formation's first node (FIRST=1) starts from a data folder
# made here and becomes the primary, which then gets the formation's passwords; any other is
# copied from the primary by pg_autoctl and becomes its synchronous secondary. Returns once the
# node is the primary, or streams from it.
ha_node_create() {
  local node=$1 addr=$2 uri=$3 first=$4
  [ "$first" = 1 ] && ha_initdb "$HA_DIR/$node"
  HA_ON=$node ha_as_postgres pg_autoctl create postgres --pgdata "$HA_DIR/$node" --pgctl "$(ha_bindir)/pg_ctl" \
    --pgport "$(ha_node_port "$node")" --listen "$addr" --hostname "$addr" \
    --name "$node" $(ha_ssl_options "$node") --monitor "$uri" \
    >>"$HA_DIR/logs/$node.log" 2>&1 || { echo "ha: $node not created (see $HA_DIR/logs/$node.log)" >&2; return 1; }
  # A primary cut off from the monitor and its secondary stops taking writes after 4 s, well
  # before the monitor (6 s) lets the secondary take over: never two primaries at once.
  ha_as_postgres pg_autoctl config set --pgdata "$HA_DIR/$node" \
    timeout.network_partition_timeout 4 >/dev/null || return 1
  ha_service "$node" || { echo "ha: the service of $node did not start" >&2; return 1; }
  if [ "$first" != 1 ]; then
    ha_wait_sql "$node" 180 "SELECT EXISTS (SELECT 1 FROM pg_stat_wal_receiver WHERE status = 'streaming')" ||
      { echo "ha: $node does not stream from the primary (see $HA_DIR/logs/$node.log)" >&2; return 1; }
    return 0
  fi
  ha_wait_sql "$node" 90 "SELECT NOT pg_is_in_recovery()" ||
    { echo "ha: $node did not start (see $HA_DIR/logs/$node.log)" >&2; return 1; }
  HA_SUPERUSER_PASSWORD=$HA_SUPERUSER_PASSWORD HA_REPLICATION_PASSWORD=$HA_REPLICATION_PASSWORD \
    HA_MONITOR_PASSWORD=$HA_MONITOR_PASSWORD ha_psql "$node" -d postgres <<'SQL' >/dev/null
SET log_statement = 'none';
SET log_min_error_statement = 'panic';
SET log_min_duration_statement = -1;
\getenv senha HA_SUPERUSER_PASSWORD
ALTER ROLE postgres PASSWORD :'senha';
\getenv replicacao HA_REPLICATION_PASSWORD
ALTER ROLE pgautofailover_replicator PASSWORD :'replicacao';
\getenv monitor HA_MONITOR_PASSWORD
SELECT format('ALTER ROLE pgautofailover_monitor PASSWORD %L', :'monitor')
 WHERE EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pgautofailover_monitor') \gexec
SQL
}

ha_start() {
  HA_DIR=$1 HA_PORT=$2
  if [ -n "$HA_NET" ]; then ha_start_plant; return; fi
  ha_layout
  ha_secrets_make
  ha_pgpass_write "$HA_PORT"
  ha_monitor_create 127.0.0.1 || return 1
  # The two nodes: the first becomes the primary, the second its synchronous secondary.
  local uri
  uri=$(ha_monitor_uri 127.0.0.1 "$HA_PORT")
  ha_node_create node1 127.0.0.1 "$uri" 1 && ha_node_create node2 127.0.0.1 "$uri" 0 || return 1
  ha_wait_healthy 180 || { echo "ha: the formation did not become healthy:" >&2; ha_state >&2; return 1; }
  export HA_HOSTS="127.0.0.1:$((HA_PORT + 1)),127.0.0.1:$((HA_PORT + 2))"
  export PGUSER=postgres PGPASSWORD=$HA_SUPERUSER_PASSWORD
}

# The plant of three machines on this machine (HA_NET): its network, then on each machine the
# plant's own command (ha-plant.sh), as a plant runs them; each node's join folder is where the
# monitor's command left it (on a plant it is copied to the node's machine). The stations' host
# list and CA are taken from what the hosts command prints.
ha_start_plant() {
  local plant=$HA_LIB_DIR/ha-plant.sh out
  local nodes="$(ha_addr node1):$(ha_node_port node1),$(ha_addr node2):$(ha_node_port node2)"
  ha_net_up || { echo "ha: the formation's network was not made" >&2; return 1; }
  ip netns exec "$(ha_ns monitor)" "$plant" monitor --dir "$HA_DIR" --address "$(ha_addr monitor)" \
    --port "$HA_PORT" --subnet "$HA_SUBNET.0/24" --nodes "$nodes" --service background || return 1
  ip netns exec "$(ha_ns node1)" "$plant" node --dir "$HA_DIR" --join "$HA_DIR/join/node1" \
    --service background || return 1
  ip netns exec "$(ha_ns node2)" "$plant" node --dir "$HA_DIR" --join "$HA_DIR/join/node2" \
    --service background || return 1
  ha_wait_healthy 180 || { echo "ha: the formation did not become healthy:" >&2; ha_state >&2; return 1; }
  out=$(ip netns exec "$(ha_ns monitor)" "$plant" hosts --dir "$HA_DIR") || return 1
  echo "$out"
  HA_HOSTS=$(sed -n 's/^host list: //p' <<<"$out")
  [ -n "$HA_HOSTS" ] || { echo "ha: the hosts command printed no host list" >&2; return 1; }
  export HA_HOSTS HA_CA=$HA_DIR/station-ca.crt
  sed -n '/^-----BEGIN CERTIFICATE-----$/,/^-----END CERTIFICATE-----$/p' <<<"$out" >"$HA_CA"
  . "$HA_DIR/secrets"
  export PGUSER=postgres PGPASSWORD=$HA_SUPERUSER_PASSWORD
}

ha_kill() {
  local pids=() postmaster n=-1
  # From another shell than the one that started the keeper: found by its command line.
  [ -n "${HA_KEEPER[$1]:-}" ] ||
    HA_KEEPER[$1]=$(pgrep -o -f -- "pg_autoctl run --pgdata $HA_DIR/$1\$" || true)
  # The keeper with its supervisor and services (which would otherwise start the server again),
  # and the server with every backend. All are stopped first, until no new process appears, so
  # that none is forked in between and survives holding the server's shared memory.
  postmaster=$(ha_postmaster_pid "$1")
  while [ ${#pids[@]} != "$n" ]; do
    n=${#pids[@]}
    pids=()
    [ -n "${HA_KEEPER[$1]:-}" ] && pids+=($(ha_tree "${HA_KEEPER[$1]}"))
    [ -n "$postmaster" ] && pids+=($(ha_tree "$postmaster"))
    [ ${#pids[@]} -gt 0 ] && kill -STOP "${pids[@]}" 2>/dev/null
  done
  [ ${#pids[@]} -gt 0 ] && kill -KILL "${pids[@]}" 2>/dev/null
  [ -n "${HA_KEEPER[$1]:-}" ] && wait "${HA_KEEPER[$1]}" 2>/dev/null
  # Until every one of them is gone (a zombie holds nothing): a server started again at once
  # would otherwise find its shared memory still attached by a dying backend.
  local tries
  for tries in $(seq 1 100); do
    [ ${#pids[@]} -eq 0 ] && break
    ps -o stat= -p "$(IFS=,; echo "${pids[*]}")" 2>/dev/null | grep -qv '^Z' || break
    sleep 0.1
  done
  unset "HA_KEEPER[$1]"
  return 0
}

ha_restart() { ha_run "$1"; }

# Whether DIR holds a formation: its mark, or (made before the mark) its secrets and monitor.
ha_is_formation_dir() {
  [ -f "$1/$HA_MARK" ] || { [ -f "$1/secrets" ] && [ -d "$1/monitor" ]; }
}

# ha_dir_usable DIR: whether a formation may be made or kept in DIR: a folder of a formation (its
# mark in it), an empty or a new one, never a system folder or one that happens to be named by
# mistake. Says why not on stderr.
ha_dir_usable() {
  case $(realpath -m "$1") in
    / | /bin | /boot | /dev | /etc | /home | /lib* | /proc | /root | /run | /sbin | /sys | /tmp | /usr | /var | /var/lib)
      echo "refusing $1" >&2; return 1 ;;
  esac
  if [ -d "$1" ] && ! ha_is_formation_dir "$1" && [ -n "$(ls -A "$1")" ]; then
    echo "$1 is not a formation folder (no $HA_MARK in it); nothing changed" >&2
    return 1
  fi
}

# ha_cleanup_dir DIR: stops whatever a formation left in DIR (its run was killed): each keeper
# through its pid file, then every process still running a command under DIR, then the servers.
ha_cleanup_dir() {
  local -
  set +e
  local dir=$1 node pids
  for node in node2 node1 monitor; do
    [ -d "$dir/$node" ] || continue
    HA_DIR=$dir ha_as_postgres pg_autoctl stop --pgdata "$dir/$node" --immediate >/dev/null 2>&1
  done
  sleep 1
  pids=$(pgrep -f -- "--pgdata $dir/" ; for node in node1 node2 monitor; do
           [ -f "$dir/$node/postmaster.pid" ] && head -n 1 "$dir/$node/postmaster.pid"; done)
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  for node in node1 node2 monitor; do
    [ -f "$dir/$node/postmaster.pid" ] &&
      runuser -u postgres -- "$(ha_bindir)/pg_ctl" -D "$dir/$node" -m immediate stop >/dev/null 2>&1
  done
  return 0
}

ha_stop() {
  # Runs to the end whatever fails on the way, also from an exit trap of a script under set -e
  # (a node whose keeper is already gone makes pg_autoctl stop fail).
  local -
  set +e
  [ -n "$HA_DIR" ] || return 0
  local node pid
  for node in node2 node1 monitor; do
    [ -n "${HA_KEEPER[$node]:-}" ] || continue
    ha_as_postgres pg_autoctl stop --pgdata "$HA_DIR/$node" --immediate >/dev/null 2>&1
  done
  for node in "${!HA_KEEPER[@]}"; do
    pid=${HA_KEEPER[$node]}
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL $(ha_tree "$pid") 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  # Keepers started by another process (ha-plant.sh's commands), then a server left behind by a
  # keeper that was killed or never ran as a service.
  ha_is_formation_dir "$HA_DIR" && ha_cleanup_dir "$HA_DIR"
  for node in node1 node2 monitor; do
    [ -f "$HA_DIR/$node/postmaster.pid" ] &&
      runuser -u postgres -- "$(ha_bindir)/pg_ctl" -D "$HA_DIR/$node" -m immediate stop >/dev/null 2>&1
  done
  HA_KEEPER=()
  ha_net_down
  return 0
}
