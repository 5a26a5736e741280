#!/usr/bin/env bash
# What the fail-over formation costs and what it saves, in one run (Release build): two stations
# at an operator's pace (tests/stations/paced-lib.sh), first on one PostgreSQL server over TCP on
# 127.0.0.1 with the default durability settings, then on the formation of three machines
# (network namespaces, TLS; scripts/ha-lib.sh) through the host list, once for each loss of
# tests/stations/check_failover.sh (primary, standby, monitor, partition). Reports the
# confirmation p95 on one server and with the synchronous secondary (from the confirm command
# read to "CONFIRMADO!" on the screen) and their ratio, and per loss the time from the loss to the
# first confirmation sent after it and the longest confirmation sent after it; nothing lost or
# doubled (each run checks it).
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

# The formation on three machines (network namespaces, TLS), once per loss.
declare -A P95 RECOVERY LONGEST
for loss in primary standby monitor partition; do
  echo "== formation: two stations, $N confirmations each, then the loss of the $loss"
  FAILOVER_BOUND=600 "$ROOT/tests/stations/check_failover.sh" "$ST_HOST" "$ST_READER" "$loss" "$N" 3 \
    2> >(grep -v 'propagateSizeHints' >&2) | tee "$WORK/$loss.txt"
  grep -q '^loss of the .*: test passed' "$WORK/$loss.txt" || { echo "the $loss run failed" >&2; exit 1; }
  P95[$loss]=$(sed -n 's/^confirmation p95 with the synchronous secondary: \([0-9.]*\) ms.*/\1/p' "$WORK/$loss.txt")
  RECOVERY[$loss]=$(sed -n 's/^from the loss to the first confirmation shown: \([0-9.]*\) s$/\1/p' "$WORK/$loss.txt")
  LONGEST[$loss]=$(sed -n 's/^longest confirmation after the loss: \([0-9.]*\) s$/\1/p' "$WORK/$loss.txt")
done

echo
echo "| figure | value | goal |"
echo "|---|---|---|"
echo "| confirmation p95, one server | $p95_single ms | |"
echo "| confirmation p95, synchronous secondary (before the primary's loss) | ${P95[primary]} ms | |"
awk -v s="$p95_single" -v h="${P95[primary]}" 'BEGIN { printf "| ratio | %.2fx | <= 1.5x |\n", h / s }'
for loss in primary standby monitor partition; do
  echo "| loss of the $loss: to the first confirmation / longest confirmation after it | ${RECOVERY[$loss]} s / ${LONGEST[$loss]} s | $(case $loss in primary) echo '<= 15 s first' ;; standby) echo '<= 6 s longest' ;; esac) |"
done
echo "| confirmations lost / doubled | 0 / 0 | 0 |"
