#!/usr/bin/env bash
# What open line panels cost the stations: two stations (real host processes, offscreen, each
# with its own login and reader simulator) confirm at an operator's pace
# (tests/stations/paced-lib.sh: from the confirm command read to "CONFIRMADO!" on the screen) on a
# private PostgreSQL server over TCP on 127.0.0.1 with the default durability settings, in
# phases that alternate between no panel at all and the panel (Release, its read-only login,
# poll_ms 250 as packaged) on the same database with CLIENTS event streams of its home page and
# BROWSERS headless Chromium pages open (bench/panel_push.py hold). Each phase confirms N animals
# per station. Reports the confirmation p50/p95 without and with the panel, and their ratio.
# The clients and Chromium run on this machine, so their CPU weighs on the stations too: the
# ratio is an upper bound of what the panel's server-side work costs.
#   bench/panel-stations.sh [--clients C] [--browsers B] [--rounds R] [N]
#     defaults: 50 event streams, 1 Chromium page, 2 rounds (without, with, without, with), 20
# Environment: ZANTO_BENCH_BUILD_DIR (default build-bench).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
CLIENTES=50 NAVEGADORES=1 RODADAS=2 N=20
while [ $# -gt 0 ]; do
  case $1 in
    --clients|--browsers|--rounds)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || { echo "panel-stations.sh: $1 needs a number" >&2; exit 2; }
      case $1 in --clients) CLIENTES=$2 ;; --browsers) NAVEGADORES=$2 ;; *) RODADAS=$2 ;; esac
      shift 2 ;;
    -*) echo "panel-stations.sh: unknown option $1" >&2; exit 2 ;;
    *) [[ $1 =~ ^[0-9]+$ ]] || { echo "panel-stations.sh: N must be a number" >&2; exit 2; }
       N=$1; shift ;;
  esac
done

BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_SANITIZE=OFF \
    -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zantocheckpoint zanto-host zanto-reader-sim zanto-panel >/dev/null
export ST_HOST=$BUILD/bin/zanto-host ST_READER=$BUILD/bin/zanto-reader-sim

WORK=$(mktemp -d /tmp/zanto-bench-panel-stations.XXXXXX)
chmod 755 "$WORK"
cleanup() {
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
: >"$WORK/settings.ini"
export ZANTO_SETTINGS=$WORK/settings.ini
export ZANTO_ROLE_PASSWORD=$(random_secret)
export LOGIN_NAME=zanto_bench LOGIN_PASSWORD=$(random_secret)

port=6530
while ss -Htln | awk '{ print $4 }' | grep -q ":$port$"; do port=$((port + 1)); done
ADMIN_PASSWORD=$(random_secret) PANEL_DB_PASSWORD=$(random_secret)
pg_init "$WORK/data" "$ADMIN_PASSWORD"
pg_start "$WORK/data" "$WORK" "$port" "-c listen_addresses=127.0.0.1"
export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$ADMIN_PASSWORD
load_host_database zanto_template
psql -X -q -d zanto_template -c "DELETE FROM zanto_mat.integracao_api" >/dev/null
LOGIN_NAME=zanto_bench_painel LOGIN_PASSWORD=$PANEL_DB_PASSWORD \
  psql -X -q -v ON_ERROR_STOP=1 -d zanto_template -f "$ROOT/db/create-panel-login.sql" >/dev/null

(
  # The stations library is written for scripts without -e (its cleanup waits for killed
  # processes); the result file says whether this part worked.
  set +eu
  export ZANTO_TEST_PGHOST=127.0.0.1 ZANTO_TEST_PGPORT=$port ZANTO_TEST_ADMIN_PASSWORD=$ADMIN_PASSWORD
  export ZANTO_TEST_TEMPLATE=zanto_template
  . "$ROOT/tests/stations/stations-lib.sh"
  . "$ROOT/tests/stations/paced-lib.sh"
  PANEL_PID='' HOLD_PID=''
  fim() {
    touch "$ST_WORK/hold.stop"
    [ -n "$HOLD_PID" ] && wait "$HOLD_PID" 2>/dev/null
    [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null && wait "$PANEL_PID" 2>/dev/null
    st_cleanup
  }
  trap fim EXIT
  fases=$((2 * RODADAS))
  st_database $((2 * N * fases)) $((2 * N * fases)) || st_fail "test database not made"
  for s in STATION-A STATION-B; do
    st_station $s || st_fail "station $s not made"
    st_start $s ZANTO_SCREEN_TRACE="$ST_WORK/$s.trace" || st_fail "station $s did not start"
  done
  mkdir -p "$ST_WORK/panel"
  chmod 700 "$ST_WORK/panel"
  cat >"$ST_WORK/panel/panel.conf" <<CONF
listen_address = 127.0.0.1
listen_port = 0
users_file = users
db_host = 127.0.0.1
db_port = $port
db_name = $ST_DB
db_user = zanto_bench_painel
db_password = $PANEL_DB_PASSWORD
poll_ms = 250
CONF
  WEB_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$WEB_PASSWORD" | "$BUILD/bin/zanto-panel" --config "$ST_WORK/panel/panel.conf" \
    --add-user bench >/dev/null || st_fail "panel user not added"

  primeiro=1
  for fase in $(seq 1 "$fases"); do
    com=$((fase % 2 == 0))
    if [ "$com" = 1 ]; then
      rm -f "$ST_WORK/hold.stop"
      "$BUILD/bin/zanto-panel" --config "$ST_WORK/panel/panel.conf" >"$ST_WORK/panel.log" 2>&1 &
      PANEL_PID=$!
      for _ in $(seq 200); do grep -q '^zanto-panel: https' "$ST_WORK/panel.log" && break; sleep 0.1; done
      URL=$(sed -n 's/^zanto-panel: \(https:.*\)/\1/p' "$ST_WORK/panel.log")
      [[ $URL == https://127.0.0.1:* ]] || st_fail "the panel did not start: $(cat "$ST_WORK/panel.log")"
      PANEL_URL=$URL PANEL_USER=bench PANEL_PASSWORD=$WEB_PASSWORD \
        PANEL_CA=$ST_WORK/panel/panel-selfsigned.crt PUSH_CLIENTS=$CLIENTES PUSH_BROWSERS=$NAVEGADORES \
        /usr/bin/python3 "$ROOT/bench/panel_push.py" hold "$ST_WORK/hold.stop" >"$ST_WORK/hold.log" 2>&1 &
      HOLD_PID=$!
      for _ in $(seq 600); do grep -q ' open$' "$ST_WORK/hold.log" && break; sleep 0.1; done
      grep -q ' open$' "$ST_WORK/hold.log" || st_fail "the panel's clients did not open: $(cat "$ST_WORK/hold.log")"
    fi
    echo "== phase $fase: $([ "$com" = 1 ] && echo "panel with $CLIENTES event streams and $NAVEGADORES Chromium page(s)" || echo "no panel"); load $(cut -d' ' -f1-3 /proc/loadavg)"
    a=$primeiro b=$((primeiro + N))
    st_paced STATION-A "$a" $((a + N - 1)) "$ST_WORK/A.$fase.$com.results" &
    pa=$!
    st_paced STATION-B "$b" $((b + N - 1)) "$ST_WORK/B.$fase.$com.results" &
    pb=$!
    wait $pa && wait $pb || st_fail "the stations failed in phase $fase"
    primeiro=$((primeiro + 2 * N))
    if [ "$com" = 1 ]; then
      touch "$ST_WORK/hold.stop"
      wait "$HOLD_PID"
      r=$?
      HOLD_PID=
      [ $r = 0 ] || st_fail "the panel's clients failed: $(cat "$ST_WORK/hold.log")"
      kill -0 "$PANEL_PID" 2>/dev/null || st_fail "the panel ended: $(cat "$ST_WORK/panel.log")"
      kill "$PANEL_PID"
      wait "$PANEL_PID" 2>/dev/null
      PANEL_PID=
    fi
  done
  eventos=$(st_value "SELECT count(*) FROM zanto_painel.evento_estacao WHERE tipo = 'CONFIRMADO'")
  for com in 0 1; do
    cat "$ST_WORK"/[AB].*."$com".results |
      awk '$1 == "confirmed" { printf "%.3f\n", ($4 - $3) * 1000 }' | sort -n |
      awk -v c="$com" '{ v[NR] = $1 } END {
        if (NR == 0) exit 1
        i50 = int(NR * 0.50 + 0.999); i95 = int(NR * 0.95 + 0.999); if (i95 > NR) i95 = NR
        printf "%s %.1f %.1f %.1f %d\n", c, v[i50], v[i95], v[NR], NR }' >>"$WORK/results.txt"
  done
  echo "$eventos" >"$WORK/events.txt"
) 2> >(grep -v 'propagateSizeHints' >&2) || true
[ "$(wc -l <"$WORK/results.txt" 2>/dev/null || echo 0)" = 2 ] || { echo "the run failed" >&2; exit 1; }
echo "station events recorded (CONFIRMADO): $(cat "$WORK/events.txt")"
awk '{ p95[$1] = $3
       printf "%s: confirmation p50 %.1f ms, p95 %.1f ms, max %.1f ms (%d confirmations)\n",
              ($1 ? "with the panel" : "without the panel"), $2, $3, $4, $5 }
     END { printf "ratio of the p95s (with / without): %.2fx (goal <= 1.1x)\n", p95[1] / p95[0] }' \
  "$WORK/results.txt"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
