#!/usr/bin/env bash
# The line panel's reads at plant scale: a private throwaway PostgreSQL server with the host
# database, the demo, the scale data (db/generate.sql) and a week of station events (two
# stations, one confirmation event per registration of the last seven slaughter days plus
# refusals and status changes), then panel_bench with the panel's read-only login.
#   bench/panel.sh [DIAS [REGISTROS [LOTES]]]      default 1000000 500000 2000
# Environment: ZANTO_BENCH_BUILD_DIR (default build-bench, built in Release here),
# ZANTO_BENCH_ITERATIONS (readings per case).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
DIAS=${1:-1000000} REGISTROS=${2:-500000} LOTES=${3:-2000}
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target panel_bench -j"$(nproc)" >/dev/null

WORK=$(mktemp -d /tmp/zanto-panel-bench.XXXXXX)
cleanup() {
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
start_private_server "$WORK" "-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
export ZANTO_ROLE_PASSWORD=$(random_secret) LOGIN_NAME=zanto_bench LOGIN_PASSWORD=$(random_secret)
load_host_database zanto_bench
"$ROOT/scripts/generate-scale-data.sh" zanto_bench "$DIAS" "$REGISTROS" "$LOTES" >/dev/null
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
echo "panel bench: $DIAS DIAs, $REGISTROS registrations, $LOTES lots;" \
  "$(psql -Atq -d zanto_bench -c 'SELECT count(*) FROM zanto_painel.evento_estacao') station events"
ZANTO_BENCH_SERVER=$WORK:5432/zanto_bench ZANTO_BENCH_PANEL_USER=zanto_bench_painel \
  ZANTO_BENCH_PANEL_PASSWORD=$PANEL_PASSWORD "$BUILD/bench/panel_bench"
