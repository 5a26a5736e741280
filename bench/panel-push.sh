#!/usr/bin/env bash
# From a registration's commit to every open home page of the line panel: the database of
# bench/panel.sh at the given scale, the panel (Release build, its read-only login, poll_ms 250
# as packaged) on a free port of 127.0.0.1, then bench/panel_push.py with CLIENTS event streams of
# the home page and BROWSERS headless Chromium pages; PUSH_COMMITS registrations of today are
# committed one at a time. Reports p50/p95 from the commit to each client, and the database
# sessions the panel held meanwhile (one reader for every browser).
#   bench/panel-push.sh [--clients N] [--browsers B] [DIAS [REGISTROS [LOTES]]]
#     defaults: 50 event streams, 1 Chromium page, the scale of bench/panel.sh
# Environment: ZANTO_BENCH_BUILD_DIR, ZANTO_BENCH_PANEL_DATA (a database prepared by
# bench/panel.sh, used as it is), PUSH_COMMITS (100).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
CLIENTES=50 NAVEGADORES=1
while [ $# -gt 0 ]; do
  case $1 in
    --clients|--browsers)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || { echo "panel-push.sh: $1 needs a number" >&2; exit 2; }
      case $1 in --clients) CLIENTES=$2 ;; *) NAVEGADORES=$2 ;; esac
      shift 2 ;;
    -*) echo "panel-push.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
DIAS=${1:-1000000} REGISTROS=${2:-500000} LOTES=${3:-2000}
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target zanto-panel -j"$(nproc)" >/dev/null

KEEP=${ZANTO_BENCH_PANEL_DATA:-}
WORK=$(mktemp -d /tmp/zanto-panel-push.XXXXXX)
chmod 755 "$WORK"
DATA=${KEEP:-$WORK/db}
PANEL_PID=
cleanup() {
  [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null && wait "$PANEL_PID" 2>/dev/null
  pg_stop "$DATA/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
ZANTO_BENCH_PANEL_DATA=$DATA ZANTO_BENCH_PANEL_PREPARE_ONLY=1 "$ROOT/bench/panel.sh" "$DIAS" "$REGISTROS" "$LOTES"
# shellcheck disable=SC1091
. "$DATA/prepared"
export PGHOST=$DATA PGPORT=5432 PGUSER=postgres PGPASSWORD
pg_start "$DATA/data" "$DATA" 5432 "-c fsync=off -c synchronous_commit=off -c full_page_writes=off"

mkdir -p "$WORK/panel"
chmod 700 "$WORK/panel"
cat >"$WORK/panel/panel.conf" <<CONF
listen_address = 127.0.0.1
listen_port = 0
users_file = users
db_host = $DATA
db_port = 5432
db_name = zanto_bench
db_user = zanto_bench_painel
db_password = $PANEL_PASSWORD
poll_ms = 250
CONF
WEB_PASSWORD=$(random_secret)
printf '%s\n' "$WEB_PASSWORD" | "$BUILD/bin/zanto-panel" --config "$WORK/panel/panel.conf" --add-user bench >/dev/null
"$BUILD/bin/zanto-panel" --config "$WORK/panel/panel.conf" >"$WORK/panel.log" 2>&1 &
PANEL_PID=$!
for _ in $(seq 200); do grep -q '^zanto-panel: https' "$WORK/panel.log" && break; sleep 0.1; done
URL=$(sed -n 's/^zanto-panel: \(https:.*\)/\1/p' "$WORK/panel.log")
[[ $URL == https://127.0.0.1:* ]] || { echo "the panel did not start: $(cat "$WORK/panel.log")" >&2; exit 1; }

echo "== panel at $URL; $CLIENTES event streams, $NAVEGADORES Chromium page(s); load: $(cut -d' ' -f1-3 /proc/loadavg)"
PANEL_URL=$URL PANEL_USER=bench PANEL_PASSWORD=$WEB_PASSWORD PANEL_CA=$WORK/panel/panel-selfsigned.crt \
  PUSH_CLIENTS=$CLIENTES PUSH_BROWSERS=$NAVEGADORES PUSH_PANEL_LOGIN=zanto_bench_painel \
  PUSH_DSN="host=$DATA port=5432 dbname=zanto_bench user=postgres password=$PGPASSWORD" \
  /usr/bin/python3 "$ROOT/bench/panel_push.py" measure
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"
kill -0 "$PANEL_PID" 2>/dev/null || { echo "the panel ended: $(cat "$WORK/panel.log")" >&2; exit 1; }
