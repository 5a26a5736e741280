#!/usr/bin/env bash
# Two stations confirming the same lot as fast as their reader simulators send, at full size:
# tests/stations/check_concurrency.sh with 500 animals per station (Release build, a private
# throwaway PostgreSQL server with the default durability settings), each confirmation reported to
# the traceability platform stand-in inside its transaction as in the demo. Reports the confirmations
# per second, the checks of the concurrency test (no duplicates, head count kept) and the
# longest wait of a station for another station's confirmation, from the server's lock-wait log
# (deadlock_timeout 1 ms, so every wait of 1 ms or more is logged with its length).
#   bench/stations.sh [ANIMALS_PER_STATION]      default 500
#   ZANTO_BENCH_BUILD_DIR   build folder (default build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
N=${1:-500}

"$ROOT/scripts/install-deps.sh"
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_SANITIZE=OFF \
    -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zantocheckpoint zanto-host zanto-reader-sim zanto-platform-sim

WORK=$(mktemp -d /tmp/zanto-bench-stations.XXXXXX)
cleanup() {
  [ -z "${PLATFORM:-}" ] || kill "$PLATFORM" 2>/dev/null
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

start_private_server "$WORK" "-c log_lock_waits=on -c deadlock_timeout=1ms"
export ZANTO_ROLE_PASSWORD=$(random_secret)
export LOGIN_NAME=zanto_bench LOGIN_PASSWORD=$(random_secret)
load_host_database zanto_template

# The platform stand-in on a free port, with a password of this run; the demo's configuration
# (127.0.0.1:8780) is pointed at it.
PLATFORM_PASSWORD=$(random_secret)
ZANTO_PLATFORM_PASSWORD=$PLATFORM_PASSWORD "$BUILD/bin/zanto-platform-sim" --email ponto1@frigorifico-demo.example >"$WORK/platform.log" 2>&1 &
PLATFORM=$!
for _ in $(seq 1 100); do [ -s "$WORK/platform.log" ] && break; sleep 0.1; done
PLATFORM_URL=$(head -n 1 "$WORK/platform.log")
[[ $PLATFORM_URL == http://127.0.0.1:* ]] || { echo "platform stand-in did not start:" >&2; cat "$WORK/platform.log" >&2; exit 1; }
ZANTO_PLATFORM_PASSWORD=$PLATFORM_PASSWORD PLATFORM_URL=$PLATFORM_URL psql -X -q -v ON_ERROR_STOP=1 -d zanto_template <<'SQL'
\getenv senha ZANTO_PLATFORM_PASSWORD
\getenv url PLATFORM_URL
UPDATE zanto_mat.integracao_api SET url = :'url', senha = :'senha' WHERE nome = 'ECOTRACE';
UPDATE zanto_mat.integracao_recurso
   SET stored_procedure = replace(stored_procedure, 'http://127.0.0.1:8780', :'url');
SQL
echo "== platform stand-in on $PLATFORM_URL"
: >"$WORK/settings.ini"
export ZANTO_SETTINGS=$WORK/settings.ini
export ZANTO_TEST_PGHOST=$WORK ZANTO_TEST_PGPORT=5432 ZANTO_TEST_ADMIN_PASSWORD=$PGPASSWORD
export ZANTO_TEST_TEMPLATE=zanto_template ST_TIMEOUT=1800

echo "== two stations, $N animals each"
"$ROOT/tests/stations/check_concurrency.sh" "$BUILD/bin/zanto-host" "$BUILD/bin/zanto-reader-sim" "$N" \
  2> >(grep -v 'propagateSizeHints' >&2)
# "process P acquired ExclusiveLock on advisory lock [...] after 12.345 ms"
grep -h 'acquired ExclusiveLock on advisory lock' "$WORK"/data/server.log "$WORK"/data/log/* 2>/dev/null |
  sed -n 's/.* after \([0-9.]*\) ms.*/\1/p' |
  awk '{ n++; if ($1 > max) max = $1; sum += $1 }
       END { if (n) printf "lock waits of 1 ms or more: %d, longest %.1f ms, mean %.1f ms\n", n, max, sum / n;
             else print "no lock wait of 1 ms or more" }'
