#!/usr/bin/env bash
# The line panel's reads at plant scale: a private throwaway PostgreSQL server with the host
# database, the demo, the scale data (db/generate.sql) and a week of station events (two
# stations, one confirmation event per registration of the last seven slaughter days plus
# refusals and status changes), then panel_bench with the panel's read-only login.
#   bench/panel.sh [DIAS [REGISTROS [LOTES]]]      default 1000000 500000 2000
# Environment: ZANTO_BENCH_BUILD_DIR (default build-bench, built in Release here),
# ZANTO_BENCH_ITERATIONS (readings per case), ZANTO_BENCH_PANEL_DATA=DIR (keep the prepared
# database in DIR and use it again on the next run with the same DIR, since the data of the large
# scales takes long to make; the caller removes DIR), ZANTO_BENCH_PANEL_PREPARE_ONLY=1 (prepare
# the database, run nothing).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
DIAS=${1:-1000000} REGISTROS=${2:-500000} LOTES=${3:-2000}
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target panel_bench -j"$(nproc)" >/dev/null

KEEP=${ZANTO_BENCH_PANEL_DATA:-}
if [ -n "$KEEP" ]; then
  WORK=$KEEP
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d /tmp/zanto-panel-bench.XXXXXX)
fi
cleanup() {
  pg_stop "$WORK/data" immediate
  [ -n "$KEEP" ] || rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
SERVER_OPTIONS="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
if [ -n "$KEEP" ] && [ -f "$WORK/prepared" ]; then
  # shellcheck disable=SC1091
  . "$WORK/prepared"
  [ "$DIAS $REGISTROS $LOTES" = "$PREPARED_SCALE" ] ||
    { echo "panel.sh: $WORK holds the scale $PREPARED_SCALE, not $DIAS $REGISTROS $LOTES" >&2; exit 2; }
  export PGHOST=$WORK PGPORT=5432 PGUSER=postgres PGPASSWORD
  pg_start "$WORK/data" "$WORK" 5432 "$SERVER_OPTIONS"
  echo "panel bench: the database prepared in $WORK"
else
start_private_server "$WORK" "$SERVER_OPTIONS"
export ZANTO_ROLE_PASSWORD=$(random_secret) LOGIN_NAME=zanto_bench LOGIN_PASSWORD=$(random_secret)
load_host_database zanto_bench
inicio=$SECONDS
"$ROOT/scripts/generate-scale-data.sh" zanto_bench "$DIAS" "$REGISTROS" "$LOTES" >/dev/null
echo "panel bench: scale data made in $((SECONDS - inicio)) s"
PANEL_PASSWORD=$(random_secret)
LOGIN_NAME=zanto_bench_painel LOGIN_PASSWORD=$PANEL_PASSWORD \
  psql -q -v ON_ERROR_STOP=1 -d zanto_bench -f "$ROOT/db/create-panel-login.sql" >/dev/null
psql -q -v ON_ERROR_STOP=1 -d zanto_bench <<'SQL' >/dev/null
INSERT INTO zanto_painel.evento_estacao (momento, estacao, codigo_empresa, tipo, id_registro_abate,
       id_lote_abate, sequencia_abate, duracao_ms)
SELECT r.data_abate + interval '6 hours' + r.sequencia_abate * interval '20 seconds',
       CASE WHEN r.sequencia_abate % 2 = 0 THEN 'ESTACAO-1' ELSE 'ESTACAO-2' END,
       r.codigo_empresa, 'CONFIRMADO', r.id_registro_abate, r.id_lote_abate, r.sequencia_abate, 200
  FROM zanto_pec.registro_abate r
 WHERE r.data_abate >= (SELECT max(data_abate) FROM zanto_pec.registro_abate) - interval '6 days';
INSERT INTO zanto_painel.evento_estacao (momento, estacao, codigo_empresa, tipo, campo, estado, texto)
SELECT now() - i * interval '1 minute', 'ESTACAO-' || (1 + i % 2), 1,
       CASE WHEN i % 3 = 0 THEN 'ESTADO' ELSE 'RECUSADO' END, 'BRINCO',
       CASE WHEN i % 3 = 0 THEN 'OK' END, 'Brinco já foi lido'
  FROM generate_series(1, 10000) i;
ANALYZE zanto_painel.evento_estacao;
SQL
[ -z "$KEEP" ] || (umask 077; printf 'PGPASSWORD=%q\nPANEL_PASSWORD=%q\nPREPARED_SCALE=%q\n' \
  "$PGPASSWORD" "$PANEL_PASSWORD" "$DIAS $REGISTROS $LOTES" >"$WORK/prepared")
fi
[ "${ZANTO_BENCH_PANEL_PREPARE_ONLY:-0}" = 1 ] && exit 0
echo "panel bench: $DIAS DIAs, $REGISTROS registrations, $LOTES lots;" \
  "$(psql -Atq -d zanto_bench -c 'SELECT count(*) FROM zanto_painel.evento_estacao') station events"
ZANTO_BENCH_SERVER=$WORK:5432/zanto_bench ZANTO_BENCH_PANEL_USER=zanto_bench_painel \
  ZANTO_BENCH_PANEL_PASSWORD=$PANEL_PASSWORD "$BUILD/bench/panel_bench"
