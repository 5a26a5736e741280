#!/usr/bin/env bash
# Runs the benchmarks of bench/ against a plant-scale host database: starts a private throwaway
# PostgreSQL server, loads install.sql, create-login.sql, demo.sql and the scale data, builds the
# benchmarks in Release, runs them, prints the results and stops the server, also on failure.
#   bench.sh [BENCHMARK...]        default: scan_bench confirmation_bench (in that order)
# Environment:
#   ZANTO_BENCH_BUILD_DIR   build folder (default build-bench)
#   ZANTO_BENCH_SCALE       "DIAS REGISTROS LOTES" (default "1000000 500000 2000")
#   ZANTO_BENCH_SETUP_SQL   SQL file run as superuser after the data is loaded, to try a change
#                           of the host database (index, table option) before it goes into db/
#   ZANTO_BENCH_LABEL_DIR   folder for the label device files of confirmation_bench (kept)
#   ZANTO_BENCH_PLANS=FILE  afterwards, runs two scans of each scan_bench case again with
#                           auto_explain (ANALYZE, BUFFERS) and writes every plan to FILE
# Data is loaded with fsync off; the server is then restarted with the default durability
# settings, so the autocommitted writes of the measured paths pay a real WAL flush.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"

BENCHES=("$@")
[ ${#BENCHES[@]} -gt 0 ] || BENCHES=(scan_bench confirmation_bench)
read -r DIAS REGISTROS LOTES <<<"${ZANTO_BENCH_SCALE:-1000000 500000 2000}"

"$ROOT/scripts/install-deps.sh"
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_SANITIZE=OFF \
    -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "${BENCHES[@]}"

WORK=$(mktemp -d /tmp/zanto-bench.XXXXXX)
cleanup() {
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

start_private_server "$WORK" "-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
ZANTO_ROLE_PASSWORD=$(random_secret)
LOGIN_PASSWORD=$(random_secret)
export ZANTO_ROLE_PASSWORD LOGIN_NAME=zanto_bench LOGIN_PASSWORD
DB=zanto_bench
load_host_database $DB

echo "== scale data: $DIAS DIAs, $REGISTROS registrations, $LOTES lots"
inicio=$(date +%s.%N)
"$ROOT/scripts/generate-scale-data.sh" $DB "$DIAS" "$REGISTROS" "$LOTES" >"$WORK/generate.log"
fim=$(date +%s.%N)
awk -v a="$inicio" -v b="$fim" 'BEGIN { printf "generated in %.1f s\n", b - a }'
psql -X -q -d $DB -c "SELECT (SELECT count(*) FROM zanto_pec.dia) AS dias,
    (SELECT count(*) FROM zanto_pec.registro_abate) AS registros,
    (SELECT count(*) FROM zanto_pec.lote_abate) AS lotes,
    pg_size_pretty(pg_database_size('$DB')) AS tamanho"

if [ -n "${ZANTO_BENCH_SETUP_SQL:-}" ]; then
  echo "== $ZANTO_BENCH_SETUP_SQL"
  psql -X -q -v ON_ERROR_STOP=1 -d $DB -f "$ZANTO_BENCH_SETUP_SQL"
fi

pg_stop "$WORK/data" fast
pg_start "$WORK/data" "$WORK" 5432

# The benchmarks read these; the installation settings file of this machine is not used.
: >"$WORK/settings.ini"
export ZANTO_SETTINGS=$WORK/settings.ini
export ZANTO_BENCH_SERVER=$WORK:5432/$DB ZANTO_BENCH_USER=$LOGIN_NAME
export ZANTO_BENCH_PASSWORD=$LOGIN_PASSWORD ZANTO_BENCH_COMPANY=1
export ZANTO_BENCH_CONNECTION=$'SERVER NAME='"$ZANTO_BENCH_SERVER"$'\r\nUSER NAME='"$LOGIN_NAME"$'\r\nPASSWORD='"$LOGIN_PASSWORD"$'\r\nDEFAULT COMPANY=1'
export ClientName=${ClientName:-DEMO-STATION}
export QT_QPA_PLATFORM=offscreen

status=0
for b in "${BENCHES[@]}"; do
  echo "== $b"
  "$BUILD/bench/$b" --benchmark_counters_tabular=true || status=1
done

if [ -n "${ZANTO_BENCH_PLANS:-}" ]; then
  # auto_explain for new sessions of this database only. Bound values are not logged by PG 15;
  # a later server would log them (the role password among them) unless told not to.
  extra=""
  if [ "$(psql -X -At -d $DB -c 'SHOW server_version_num')" -ge 160000 ]; then
    extra="ALTER DATABASE $DB SET auto_explain.log_parameter_max_length = 0;"
  fi
  psql -X -q -v ON_ERROR_STOP=1 -d $DB -c "ALTER DATABASE $DB SET session_preload_libraries = 'auto_explain';
    ALTER DATABASE $DB SET auto_explain.log_min_duration = 0;
    ALTER DATABASE $DB SET auto_explain.log_analyze = on;
    ALTER DATABASE $DB SET auto_explain.log_buffers = on;
    ALTER DATABASE $DB SET auto_explain.log_timing = on; $extra"
  desde=$(stat -c %s "$WORK/data/server.log")
  ZANTO_BENCH_ITERATIONS=2 "$BUILD/bench/scan_bench" >/dev/null || status=1
  tail -c +"$((desde + 1))" "$WORK/data/server.log" >"$ZANTO_BENCH_PLANS"
  echo "== plans of two scans per case written to $ZANTO_BENCH_PLANS"
  echo "sequential scans in them: $(grep -c 'Seq Scan' "$ZANTO_BENCH_PLANS" || true)"
fi
exit $status
