# Shared PostgreSQL helpers for the project's scripts (sourced, not run).

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$d"
}

# pg_init DATA_DIR SUPERUSER_PASSWORD: a cluster with password authentication only.
pg_init() {
  local data=$1 password=$2 bin pwfile
  bin=$(pg_bindir)
  mkdir -p "$data"
  chown postgres: "$data"
  chmod 700 "$data"
  pwfile=$(mktemp)
  printf '%s\n' "$password" >"$pwfile"
  chown postgres "$pwfile"
  runuser -u postgres -- "$bin/initdb" -D "$data" -U postgres -A scram-sha-256 \
    --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
  rm -f "$pwfile"
}

# pg_start DATA_DIR SOCKET_DIR PORT [extra server options]
pg_start() {
  local data=$1 socket=$2 port=$3 extra=${4:-} bin
  bin=$(pg_bindir)
  mkdir -p "$socket"
  chown postgres: "$socket"
  runuser -u postgres -- "$bin/pg_ctl" -D "$data" -w -l "$data/server.log" \
    -o "-c listen_addresses='' -k $socket -p $port $extra" start >/dev/null
}

# pg_stop DATA_DIR [mode]
pg_stop() {
  local bin
  bin=$(pg_bindir)
  runuser -u postgres -- "$bin/pg_ctl" -D "$1" -m "${2:-fast}" stop >/dev/null 2>&1 || true
}

pg_running() {
  local bin
  bin=$(pg_bindir)
  runuser -u postgres -- "$bin/pg_ctl" -D "$1" status >/dev/null 2>&1
}

random_secret() { head -c 18 /dev/urandom | base64 | tr -d '/+=' ; }

# load_host_database DB: schema, login role and demo data. Needs PGHOST, PGPORT, PGUSER,
# PGPASSWORD (superuser), ZANTO_ROLE_PASSWORD, LOGIN_NAME and LOGIN_PASSWORD in the environment.
load_host_database() {
  local db=$1 root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  psql -q -v ON_ERROR_STOP=1 -d postgres -c "CREATE DATABASE $db" >/dev/null
  psql -q -v ON_ERROR_STOP=1 -d "$db" -f "$root/db/install.sql" >/dev/null
  psql -q -v ON_ERROR_STOP=1 -d "$db" -f "$root/db/create-login.sql" >/dev/null
  psql -q -v ON_ERROR_STOP=1 -d "$db" -f "$root/db/demo.sql" >/dev/null
}

# start_private_server DIR [server options]: a throwaway cluster in DIR/data with a random
# superuser password and its socket in DIR; exports PGHOST, PGPORT, PGUSER and PGPASSWORD. The
# caller stops it with: pg_stop DIR/data immediate
start_private_server() {
  local dir=$1 extra=${2:-}
  chmod 755 "$dir"
  PGPASSWORD=$(random_secret)
  pg_init "$dir/data" "$PGPASSWORD"
  pg_start "$dir/data" "$dir" 5432 "$extra"
  export PGHOST=$dir PGPORT=5432 PGUSER=postgres PGPASSWORD
}
