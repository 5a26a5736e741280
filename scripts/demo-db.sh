#!/usr/bin/env bash
# The demo's database server, as scripts/run.sh left it: its socket folder, port and superuser
# password are the demo's own (kept in /etc/zanto-checkpoint/demo-secrets.env), so plain psql
# does not find it.
#   demo-db.sh psql [psql arguments]   opens the demo database (zanto_demo) as the superuser
#   demo-db.sh status                  says whether the demo's server runs
#   demo-db.sh stop                    stops the demo's server (run.sh starts it again)
#   demo-db.sh reset                   drops the demo database: the next run.sh loads a fresh
#                                      demo day (the demo's registrations and logs are gone)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"

STATE=${ZANTO_DEMO_STATE:-/var/lib/zanto-checkpoint}
ETC=${ZANTO_DEMO_ETC:-/etc/zanto-checkpoint}
SECRETS=$ETC/demo-secrets.env
PORT=5433
DB=zanto_demo

cmd=${1:-psql}
[ $# -gt 0 ] && shift
if [ ! -f "$STATE/pgdata/PG_VERSION" ]; then
  echo "demo-db: there is no demo database yet ($STATE/pgdata); scripts/run.sh creates it" >&2
  exit 1
fi
case "$cmd" in
  status)
    if pg_running "$STATE/pgdata"; then
      echo "demo-db: the demo's database server runs (socket $STATE/run, port $PORT)"
    else
      echo "demo-db: the demo's database server is stopped"
      exit 3
    fi
    ;;
  stop)
    if pg_running "$STATE/pgdata"; then
      pg_stop "$STATE/pgdata"
      echo "demo-db: the demo's database server stopped"
    else
      echo "demo-db: the demo's database server was not running"
    fi
    ;;
  psql | reset)
    if ! pg_running "$STATE/pgdata"; then
      echo "demo-db: starting the demo's database server"
      pg_start "$STATE/pgdata" "$STATE/run" "$PORT"
    fi
    ADMIN_PASSWORD=$(sed -n 's/^ADMIN_PASSWORD=//p' "$SECRETS")
    # The password goes through the environment, never the command line.
    export PGHOST=$STATE/run PGPORT=$PORT PGUSER=postgres PGPASSWORD=$ADMIN_PASSWORD
    [ "$cmd" = psql ] && PGDATABASE=$DB exec psql "$@"
    # An open screen loses its session with the database.
    psql -q -v ON_ERROR_STOP=1 -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)"
    echo "demo-db: the demo database is dropped; scripts/run.sh loads a fresh demo day"
    ;;
  *)
    echo "usage: demo-db.sh [psql [ARGS...] | status | stop | reset]" >&2
    exit 2
    ;;
esac
