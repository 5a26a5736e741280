#!/usr/bin/env bash
# Stations confirming the same lot as fast as their reader simulators send, at full size:
# tests/stations/check_concurrency.sh with four stations of 500 animals each (Release build, a
# private throwaway PostgreSQL server with the default durability settings), the slaughter
# sequence counted per slaughter date and company (one sequence lock for every station), each
# confirmation reported inside its transaction over TLS to the traceability platform stand-in a
# network round trip away (bench/distance-lib.sh: 50 ms each way by default). Reports the
# confirmations per second, the checks of the concurrency test (no duplicates, head count kept)
# and the longest wait of a station for another station's confirmation, from the server's
# lock-wait log (deadlock_timeout 1 ms, so every wait of 1 ms or more is logged with its length).
#   bench/stations.sh [--stations K] [--one-way-ms N] [--pace-ms P] [--platform-fault KIND]
#                     [ANIMALS_PER_STATION]
#     defaults: 4 stations, 50 ms each way (--one-way-ms 0: no delay, still TLS), 500 animals
#     --pace-ms         each station reads an animal every P ms (line pace: the ear tag, then
#                       half way the badge and F12), instead of as fast as its reader sends
#     --platform-fault  the stand-in plays this fault on every request (e.g. refuse): every
#                       confirmation is rolled back; reports the run and the lock waits
#   ZANTO_BENCH_BUILD_DIR   build folder (default build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
. "$ROOT/bench/distance-lib.sh"
K=4 ESPERA=50 N=500 PASSO=0 FALHA=""
while [ $# -gt 0 ]; do
  case $1 in
    --stations|--one-way-ms|--pace-ms)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || { echo "stations.sh: $1 needs a number" >&2; exit 2; }
      case $1 in --stations) K=$2 ;; --one-way-ms) ESPERA=$2 ;; *) PASSO=$2 ;; esac
      shift 2 ;;
    --platform-fault)
      [ $# -ge 2 ] || { echo "stations.sh: --platform-fault needs a kind" >&2; exit 2; }
      FALHA=$2; shift 2 ;;
    -*) echo "stations.sh: unknown option $1" >&2; exit 2 ;;
    *) [[ $1 =~ ^[0-9]+$ ]] || { echo "stations.sh: animals per station must be a number" >&2; exit 2; }
       N=$1; shift ;;
  esac
done

"$ROOT/scripts/install-deps.sh"
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_SANITIZE=OFF \
    -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zantocheckpoint zanto-host zanto-reader-sim zanto-platform-sim \
    zanto-latency-relay

WORK=$(mktemp -d /tmp/zanto-bench-stations.XXXXXX)
DIST_WORK=$WORK DIST_PLATFORM_SIM=$BUILD/bin/zanto-platform-sim DIST_RELAY=$BUILD/bench/zanto-latency-relay
cleanup() {
  dist_stop
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

start_private_server "$WORK" "-c log_lock_waits=on -c deadlock_timeout=1ms"
export ZANTO_ROLE_PASSWORD=$(random_secret)
export LOGIN_NAME=zanto_bench LOGIN_PASSWORD=$(random_secret)
load_host_database zanto_template

# The platform stand-in at a distance with a password of this run; the demo's configuration
# (127.0.0.1:8780) is pointed at it.
PLATFORM_PASSWORD=$(random_secret)
ZANTO_PLATFORM_PASSWORD=$PLATFORM_PASSWORD dist_start "$ESPERA" ponto1@frigorifico-demo.example \
  ${FALHA:+--fault "$FALHA"}
PLATFORM_URL=$DIST_URL
ZANTO_PLATFORM_PASSWORD=$PLATFORM_PASSWORD PLATFORM_URL=$PLATFORM_URL psql -X -q -v ON_ERROR_STOP=1 -d zanto_template <<'SQL'
\getenv senha ZANTO_PLATFORM_PASSWORD
\getenv url PLATFORM_URL
UPDATE zanto_mat.integracao_api SET url = :'url', senha = :'senha' WHERE nome = 'ECOTRACE';
UPDATE zanto_mat.integracao_recurso
   SET stored_procedure = replace(stored_procedure, 'http://127.0.0.1:8780', :'url');
SQL
echo "== platform stand-in at $PLATFORM_URL, $ESPERA ms each way (delay by $DIST_DELAY), TLS"
echo "== slaughter sequence per date and company"
printf '[platform]\nca_file = %s\n' "$DIST_CA" >"$WORK/settings.ini"
export ZANTO_SETTINGS=$WORK/settings.ini
export ZANTO_TEST_PGHOST=$WORK ZANTO_TEST_PGPORT=5432 ZANTO_TEST_ADMIN_PASSWORD=$PGPASSWORD
export ZANTO_TEST_TEMPLATE=zanto_template ST_TIMEOUT=1800 ST_SEQUENCE=date-company
export ST_PACE_MS=$PASSO ST_PLATFORM_FAILING=$([ -n "$FALHA" ] && echo 1 || echo 0)
[ "$PASSO" -gt 0 ] && echo "== line pace: an animal every $PASSO ms per station"
[ -n "$FALHA" ] && echo "== the platform stand-in plays the fault $FALHA on every request"

echo "== $K stations, $N animals each"
"$ROOT/tests/stations/check_concurrency.sh" "$BUILD/bin/zanto-host" "$BUILD/bin/zanto-reader-sim" "$N" "$K" \
  2> >(grep -v 'propagateSizeHints' >&2)
# "process P acquired ExclusiveLock on advisory lock [...] after 12.345 ms"
# (grep's status is left out: one of the two log places is usually missing.)
{ grep -h 'acquired ExclusiveLock on advisory lock' "$WORK"/data/server.log "$WORK"/data/log/* 2>/dev/null || true; } |
  sed -n 's/.* after \([0-9.]*\) ms.*/\1/p' |
  awk '{ n++; if ($1 > max) max = $1; sum += $1 }
       END { if (n) printf "lock waits of 1 ms or more: %d, longest %.1f ms, mean %.1f ms\n", n, max, sum / n;
             else print "no lock wait of 1 ms or more" }'
