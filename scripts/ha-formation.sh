#!/usr/bin/env bash
# Starts a fail-over formation on this machine: a pg_auto_failover monitor and two PostgreSQL
# nodes (a primary and its synchronous secondary), on 127.0.0.1 only, on ports of their own, with
# every file under one folder (made afresh). Loads the host database (schema, login, demo data)
# on the primary, prints the host list for SERVER NAME, then runs COMMAND (or waits until
# interrupted) and stops everything it started, also on failure.
#   ha-formation.sh [--dir DIR] [--port PORT] [--database DB] [-- COMMAND...]
#     --dir       the formation's folder (default /var/lib/zanto-checkpoint/ha); emptied first,
#                 refused unless new, empty or a formation folder of this script
#     --port      the monitor's port; the nodes take PORT+1 and PORT+2 (default 6440)
#     --database  the host database's name (default zanto_demo)
# Environment: ZANTO_ROLE_PASSWORD, LOGIN_NAME and LOGIN_PASSWORD as for db/install.sql and
# db/create-login.sql (random ones, printed as the login, when unset). COMMAND gets HA_HOSTS
# (the host list), HA_DIR, HA_MONITOR_PORT, and PGHOST, PGPORT, PGUSER, PGPASSWORD for the
# superuser on the primary.
# Watch the formation from another terminal:
#   runuser -u postgres -- env XDG_CONFIG_HOME=DIR/config XDG_DATA_HOME=DIR/share \
#     pg_autoctl show state --pgdata DIR/monitor
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
. "$ROOT/scripts/ha-lib.sh"

DIR=/var/lib/zanto-checkpoint/ha
PORT=6440
DB=zanto_demo
while [ $# -gt 0 ]; do
  case $1 in
    --dir) DIR=$2; shift 2 ;;
    --port) PORT=$2; shift 2 ;;
    --database) DB=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: ha-formation.sh [--dir DIR] [--port PORT] [--database DB] [-- COMMAND...]" >&2
       exit 2 ;;
  esac
done
case $DB in *[!a-z0-9_]* | "") echo "ha-formation: invalid database name: $DB" >&2; exit 2 ;; esac
case $PORT in *[!0-9]* | "") echo "ha-formation: invalid port: $PORT" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "ha-formation: run as root (the nodes run as postgres)" >&2; exit 1; }
# The folder is emptied: only one that this script made (its mark inside), an empty one or a new
# one is taken, never a folder that happens to be named by mistake.
why=$(ha_dir_usable "$DIR" 2>&1) || { echo "ha-formation: $why" >&2; exit 1; }

# A formation left by a run that was killed: its keepers first (they would start their servers
# again), then any server still running, then the folder. Only then are the ports checked.
if ha_is_formation_dir "$DIR"; then
  ha_cleanup_dir "$DIR"
  rm -rf "$DIR"
fi
for p in "$PORT" $((PORT + 1)) $((PORT + 2)); do
  if ss -Htln | awk '{ print $4 }' | grep -q ":$p$"; then
    echo "ha-formation: port $p is in use" >&2
    exit 1
  fi
done
"$ROOT/scripts/install-deps.sh"

mkdir -p "$DIR"
trap 'ha_stop' EXIT
trap 'exit 130' INT TERM

echo "ha-formation: starting the monitor (port $PORT) and two nodes (ports $((PORT + 1)), $((PORT + 2)))"
ha_start "$DIR" "$PORT" || { tail -n 20 "$DIR"/logs/*.log >&2; exit 1; }
ha_state

if [ -z "${LOGIN_NAME:-}" ]; then
  export LOGIN_NAME=zanto_demo LOGIN_PASSWORD=$(random_secret)
  echo "ha-formation: login $LOGIN_NAME, password in $DIR/login (root only)"
  (umask 077; printf 'LOGIN_NAME=%s\nLOGIN_PASSWORD=%s\n' "$LOGIN_NAME" "$LOGIN_PASSWORD" >"$DIR/login")
fi
export ZANTO_ROLE_PASSWORD=${ZANTO_ROLE_PASSWORD:-$(random_secret)}
export PGHOST=127.0.0.1 PGPORT=$((PORT + 1))
echo "ha-formation: loading the host database $DB on the primary"
load_host_database "$DB"

export HA_DIR=$DIR HA_MONITOR_PORT=$PORT
echo "ha-formation: SERVER NAME=$HA_HOSTS/$DB"
if [ $# -gt 0 ]; then
  "$@"
else
  echo "ha-formation: running; Ctrl+C stops the formation"
  while :; do sleep 3600 & wait $!; done
fi
