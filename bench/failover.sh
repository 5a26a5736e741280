#!/usr/bin/env bash
# What the fail-over formation costs and what it saves, in one run (Release build): two stations
# at an operator's pace (tests/stations/paced-lib.sh), first on one PostgreSQL server over TCP on
# 127.0.0.1 with the default durability settings, then on the formation (primary with a
# synchronous secondary, scripts/ha-lib.sh) through the host list, whose primary is killed
# (tests/stations/check_failover.sh). Reports the confirmation p95 on each (from the confirm
# command read to "CONFIRMADO!" on the screen) and their ratio, the time from the kill to the
# first confirmation shown on the new primary, and the confirmations lost or doubled.
#   bench/failover.sh [CONFIRMATIONS_PER_STATION]      default 40
#   ZANTO_BENCH_BUILD_DIR   build folder (default build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
N=${1:-40}

"$ROOT/scripts/install-deps.sh"
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_SANITIZE=OFF \
    -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zantocheckpoint zanto-host zanto-reader-sim
export ST_HOST=$BUILD/bin/zanto-host ST_READER=$BUILD/bin/zanto-reader-sim

WORK=$(mktemp -d /tmp/zanto-bench-failover.XXXXXX)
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

# One server, reached over TCP on the loopback like the formation's nodes.
port=6530
while ss -Htln | awk '{ print $4 }' | grep -q ":$port$"; do port=$((port + 1)); done
ADMIN_PASSWORD=$(random_secret)
pg_init "$WORK/data" "$ADMIN_PASSWORD"
pg_start "$WORK/data" "$WORK" "$port" "-c listen_addresses=127.0.0.1"
PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$ADMIN_PASSWORD load_host_database zanto_template
PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$ADMIN_PASSWORD psql -X -q -d zanto_template \
  -c "DELETE FROM zanto_mat.integracao_api" >/dev/null

echo "== one server: two stations, $N confirmations each"
(
  # The stations library is written for scripts without -e (its cleanup waits for killed
  # processes); the result file says whether this part worked.
  set +eu
  export ZANTO_TEST_PGHOST=127.0.0.1 ZANTO_TEST_PGPORT=$port ZANTO_TEST_ADMIN_PASSWORD=$ADMIN_PASSWORD
  export ZANTO_TEST_TEMPLATE=zanto_template
  . "$ROOT/tests/stations/stations-lib.sh"
  . "$ROOT/tests/stations/paced-lib.sh"
  trap st_cleanup EXIT
  st_database $((2 * N)) $((2 * N))
  for s in STATION-A STATION-B; do
    st_station $s
    st_start $s ZANTO_SCREEN_TRACE="$ST_WORK/$s.trace"
  done
  st_paced STATION-A 1 "$N" "$ST_WORK/A.results" &
  a=$!
  st_paced STATION-B $((N + 1)) $((2 * N)) "$ST_WORK/B.results" &
  b=$!
  wait $a && wait $b
  read -r p95 amostras <<<"$(st_latency_p95 9999999999 "$ST_WORK/A.results" "$ST_WORK/B.results")"
  [ "$amostras" = $((2 * N)) ] && echo "$p95 $amostras" >"$WORK/single.txt"
) 2> >(grep -v 'propagateSizeHints' >&2) || true
[ -s "$WORK/single.txt" ] || { echo "the one-server run failed" >&2; exit 1; }
pg_stop "$WORK/data" immediate
read -r p95_single n_single <"$WORK/single.txt"
echo "confirmation p95 on one server: $p95_single ms over $n_single confirmations"

echo "== formation: two stations, $N confirmations each, then the primary is killed"
"$ROOT/tests/stations/check_failover.sh" "$ST_HOST" "$ST_READER" "$N" 3 2> >(grep -v 'propagateSizeHints' >&2) |
  tee "$WORK/failover.txt"
p95_sync=$(sed -n 's/^confirmation p95 with the synchronous secondary: \([0-9.]*\) ms.*/\1/p' "$WORK/failover.txt")
recovery=$(sed -n 's/^from the kill to the first confirmation.*: \([0-9.]*\) s$/\1/p' "$WORK/failover.txt")
grep -q '^fail-over test passed' "$WORK/failover.txt" || { echo "the fail-over run failed" >&2; exit 1; }

echo
echo "| figure | value | goal |"
echo "|---|---|---|"
echo "| confirmation p95, one server | $p95_single ms | |"
echo "| confirmation p95, synchronous secondary | $p95_sync ms | |"
awk -v s="$p95_single" -v h="$p95_sync" 'BEGIN { printf "| ratio | %.2fx | <= 1.5x |\n", h / s }'
echo "| kill to first confirmation on the new primary | $recovery s | <= 20 s |"
echo "| confirmations lost / doubled | 0 / 0 | 0 |"
