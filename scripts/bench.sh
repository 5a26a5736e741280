#!/usr/bin/env bash
# Runs the benchmarks of bench/ against plant-scale host databases: starts a private throwaway
# PostgreSQL server, and for each scale loads install.sql, create-login.sql, demo.sql and the
# scale data into a fresh database, runs the benchmarks on it and drops it. Builds them in Release
# first; prints each benchmark's results, then one summary table of every benchmark's p95 and
# statements per operation at each scale and, with two scales or more, the ratio of the last
# scale's p95 to the first's. Stops the server at the end, also on failure.
#   bench.sh [--scale DIAS[:REGISTROS[:LOTES]]]... [BENCHMARK...]
#     --scale         a scale to run at (repeat it for more); registrations default to half the
#                     DIAs and lots to one per 500 DIAs. Default: 1000000 and 10000000 (the 10x
#                     history of the growth check; about 25 minutes and 15 GB more)
#     BENCHMARK       default: scan_bench screen_bench confirmation_bench search_bench (in that
#                     order)
# Environment:
#   ZANTO_BENCH_BUILD_DIR   build folder (default build-bench)
#   ZANTO_BENCH_SCALE       "DIAS REGISTROS LOTES": one scale, as a single --scale would
#   ZANTO_BENCH_SETUP_SQL   SQL file run as superuser after the data is loaded, to try a change
#                           of the host database (index, table option) before it goes into db/
#   ZANTO_BENCH_LABEL_DIR   folder for the label device files of confirmation_bench (kept)
#   ZANTO_BENCH_PLANS=FILE  after each scale, runs two scans of each scan_bench case again with
#                           auto_explain (ANALYZE, BUFFERS) and writes every plan to FILE.DIAS
#   ZANTO_BENCH_RESULTS     folder for the JSON results of every benchmark (kept; default a
#                           temporary folder)
#   ZANTO_BENCH_FILTER      only the cases whose name matches this regular expression
# Data is loaded with fsync off; the server is then restarted with the default durability
# settings, so the autocommitted writes of the measured paths pay a real WAL flush.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"

SCALES=()
BENCHES=()
while [ $# -gt 0 ]; do
  case $1 in
    --scale) [ $# -ge 2 ] || { echo "bench.sh: --scale needs a value" >&2; exit 2; }
             SCALES+=("$2"); shift 2 ;;
    --scale=*) SCALES+=("${1#--scale=}"); shift ;;
    -*) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
    *) BENCHES+=("$1"); shift ;;
  esac
done
if [ ${#SCALES[@]} -eq 0 ]; then
  if [ -n "${ZANTO_BENCH_SCALE:-}" ]; then
    read -r d r l <<<"$ZANTO_BENCH_SCALE"
    SCALES=("$d:${r:-}:${l:-}")
  else
    SCALES=(1000000 10000000)
  fi
fi
[ ${#BENCHES[@]} -gt 0 ] || BENCHES=(scan_bench screen_bench confirmation_bench search_bench)

# "DIAS[:REGISTROS[:LOTES]]" -> "DIAS REGISTROS LOTES", checked.
scale_triple() {
  local dias reg lotes
  IFS=: read -r dias reg lotes <<<"$1"
  reg=${reg:-$((dias / 2))}
  lotes=${lotes:-$(( dias / 500 > 0 ? dias / 500 : 1 ))}
  for n in "$dias" "$reg" "$lotes"; do
    [[ $n =~ ^[0-9]+$ ]] || { echo "bench.sh: bad scale '$1'" >&2; return 2; }
  done
  echo "$dias $reg $lotes"
}
for s in "${SCALES[@]}"; do scale_triple "$s" >/dev/null; done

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
RESULTS=${ZANTO_BENCH_RESULTS:-$WORK/results}
mkdir -p "$RESULTS"

LOAD_OPTIONS="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
start_private_server "$WORK" "$LOAD_OPTIONS"
ZANTO_ROLE_PASSWORD=$(random_secret)
LOGIN_PASSWORD=$(random_secret)
export ZANTO_ROLE_PASSWORD LOGIN_NAME=zanto_bench LOGIN_PASSWORD

# The benchmarks read these; the installation settings file of this machine is not used.
: >"$WORK/settings.ini"
export ZANTO_SETTINGS=$WORK/settings.ini
export ZANTO_BENCH_USER=$LOGIN_NAME ZANTO_BENCH_PASSWORD=$LOGIN_PASSWORD ZANTO_BENCH_COMPANY=1
export ClientName=${ClientName:-DEMO-STATION}
export QT_QPA_PLATFORM=offscreen

# run_scale DIAS REGISTROS LOTES: a database at that scale, every benchmark on it, dropped.
status=0
run_scale() {
  local dias=$1 registros=$2 lotes=$3 db=zanto_bench_$1 inicio fim b
  echo "== scale data: $dias DIAs, $registros registrations, $lotes lots"
  if ! pg_running "$WORK/data"; then pg_start "$WORK/data" "$WORK" 5432 "$LOAD_OPTIONS"; fi
  load_host_database "$db"
  inicio=$(date +%s.%N)
  "$ROOT/scripts/generate-scale-data.sh" "$db" "$dias" "$registros" "$lotes" >"$WORK/generate.log"
  fim=$(date +%s.%N)
  awk -v a="$inicio" -v b="$fim" 'BEGIN { printf "generated in %.1f s\n", b - a }'
  psql -X -q -d "$db" -c "SELECT (SELECT count(*) FROM zanto_pec.dia) AS dias,
      (SELECT count(*) FROM zanto_pec.registro_abate) AS registros,
      (SELECT count(*) FROM zanto_pec.lote_abate) AS lotes,
      pg_size_pretty(pg_database_size('$db')) AS tamanho"
  if [ -n "${ZANTO_BENCH_SETUP_SQL:-}" ]; then
    echo "== $ZANTO_BENCH_SETUP_SQL"
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" -f "$ZANTO_BENCH_SETUP_SQL"
  fi
  pg_stop "$WORK/data" fast
  pg_start "$WORK/data" "$WORK" 5432

  export ZANTO_BENCH_SERVER=$WORK:5432/$db
  export ZANTO_BENCH_CONNECTION=$'SERVER NAME='"$ZANTO_BENCH_SERVER"$'\r\nUSER NAME='"$LOGIN_NAME"$'\r\nPASSWORD='"$LOGIN_PASSWORD"$'\r\nDEFAULT COMPANY=1'
  for b in "${BENCHES[@]}"; do
    echo "== $b at $dias DIAs"
    "$BUILD/bench/$b" --benchmark_counters_tabular=true \
        ${ZANTO_BENCH_FILTER:+--benchmark_filter="$ZANTO_BENCH_FILTER"} \
        --benchmark_out="$RESULTS/$dias-$b.json" --benchmark_out_format=json \
        2> >(grep -v 'propagateSizeHints' >&2) || status=1
  done

  if [ -n "${ZANTO_BENCH_PLANS:-}" ]; then
    capture_plans "$db" "$ZANTO_BENCH_PLANS.$dias"
  fi
  psql -X -q -d postgres -c "DROP DATABASE $db"
  # The next scale loads with the fast settings again.
  pg_stop "$WORK/data" fast
}

# capture_plans DB FILE: two scans of each scan_bench case with auto_explain.
capture_plans() {
  local db=$1 file=$2 extra="" desde
  # auto_explain for new sessions of this database only. Bound values are not logged by PG 15;
  # a later server would log them (the role password among them) unless told not to.
  if [ "$(psql -X -At -d "$db" -c 'SHOW server_version_num')" -ge 160000 ]; then
    extra="ALTER DATABASE $db SET auto_explain.log_parameter_max_length = 0;"
  fi
  psql -X -q -v ON_ERROR_STOP=1 -d "$db" -c "ALTER DATABASE $db SET session_preload_libraries = 'auto_explain';
    ALTER DATABASE $db SET auto_explain.log_min_duration = 0;
    ALTER DATABASE $db SET auto_explain.log_analyze = on;
    ALTER DATABASE $db SET auto_explain.log_buffers = on;
    ALTER DATABASE $db SET auto_explain.log_timing = on; $extra"
  desde=$(stat -c %s "$WORK/data/server.log")
  ZANTO_BENCH_ITERATIONS=2 "$BUILD/bench/scan_bench" >/dev/null || status=1
  tail -c +"$((desde + 1))" "$WORK/data/server.log" >"$file"
  echo "== plans of two scans per case written to $file"
  echo "sequential scans in them: $(grep -c 'Seq Scan' "$file" || true)"
}

DONE=()
for s in "${SCALES[@]}"; do
  read -r dias registros lotes <<<"$(scale_triple "$s")"
  run_scale "$dias" "$registros" "$lotes"
  DONE+=("$dias")
done

# One line per benchmark case: p95 and statements at each scale, and the growth of p95.
"$ROOT/scripts/bench-summary.sh" "$RESULTS" "${DONE[@]}" || status=1
[ -z "${ZANTO_BENCH_RESULTS:-}" ] || echo "JSON results in $RESULTS"
exit $status
