#!/usr/bin/env bash
# Pictures of the line panel for the README: its home page and a trace answer, in headless
# Chromium, on a throwaway demo database with a little activity of two stations:
#   panel-screenshots.sh [OUT_DIR]     (default docs/: line-panel-home.png, line-panel-trace.png)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
OUT=${1:-$ROOT/docs}
BUILD=${ZANTO_PANEL_BUILD:-$ROOT/build}

"$ROOT/scripts/install-deps.sh"
[ -n "${ZANTO_PANEL_BUILD:-}" ] || "$ROOT/scripts/build.sh" --product "$BUILD" >/dev/null

WORK=$(mktemp -d /tmp/zanto-panel-shot.XXXXXX)
PANEL_PID=
cleanup() {
  [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null && wait "$PANEL_PID" 2>/dev/null
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
start_private_server "$WORK" "-c fsync=off"
export ZANTO_ROLE_PASSWORD=$(random_secret) LOGIN_NAME=zanto_shot LOGIN_PASSWORD=$(random_secret)
load_host_database zanto_shot
PANEL_DB_PASSWORD=$(random_secret)
LOGIN_NAME=zanto_shot_painel LOGIN_PASSWORD=$PANEL_DB_PASSWORD \
  psql -q -v ON_ERROR_STOP=1 -d zanto_shot -f "$ROOT/db/create-panel-login.sql" >/dev/null

# Activity: lot 2401's animals #7 to #20 confirmed over the last hours by two stations, with
# their events, a few refusals and failures, and the stations' status lines.
psql -q -v ON_ERROR_STOP=1 -d zanto_shot <<'SQL' >/dev/null
INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, numero_brinco,
       id_dia, id_lote_abate, sequencia_abate, cracha, sexo, id_raca, resultado_classificacao,
       data_registro)
SELECT 800000 + i, CURRENT_DATE, 1, d.numero_dia, d.id_dia, 1, i, 'C' || lpad(i::text, 5, '0'), d.sexo,
       d.id_raca, CASE WHEN i % 5 = 0 THEN 'NE' ELSE 'EX' END,
       localtimestamp(0) - ((20 - i) * interval '9 minutes')
  FROM generate_series(7, 20) i JOIN zanto_pec.dia d ON d.id_dia = 10000 + i;
INSERT INTO zanto_pec.historico_anomalia (id_historico_anomalia, id_registro_abate,
       resultado_classificacao, motivo_desclassificacao, ponto_controle)
SELECT 880000 + i, 800000 + i, 'NE', 'B#D.I.A.', 'CAL' FROM generate_series(10, 20, 5) i;
INSERT INTO zanto_painel.evento_estacao (momento, estacao, codigo_empresa, tipo,
       id_registro_abate, id_lote_abate, sequencia_abate, duracao_ms)
SELECT r.data_registro::timestamptz, CASE WHEN i % 2 = 0 THEN 'ESTACAO-1' ELSE 'ESTACAO-2' END, 1,
       'CONFIRMADO', r.id_registro_abate, 1, i, 180 + i * 7
  FROM generate_series(7, 20) i JOIN zanto_pec.registro_abate r ON r.id_registro_abate = 800000 + i;
INSERT INTO zanto_painel.evento_estacao (momento, estacao, codigo_empresa, tipo, campo, estado, texto) VALUES
  (now() - interval '40 minutes', 'ESTACAO-1', 1, 'RECUSADO', 'BRINCO', NULL, 'Brinco já foi lido'),
  (now() - interval '12 minutes', 'ESTACAO-2', 1, 'RECUSADO', 'CRACHÁ', NULL, 'Informe o CRACHÁ para poder CONFIRMAR!'),
  (now() - interval '8 minutes', 'ESTACAO-1', 1, 'RECUSADO', 'BRINCO', NULL, 'Brinco já foi lido'),
  (now() - interval '20 minutes', 'ESTACAO-2', 1, 'PLATAFORMA', NULL, NULL, 'Couldn''t connect to server'),
  (now() - interval '3 hours', 'ESTACAO-1', 1, 'ESTADO', 'BANCO', 'OK', 'Banco: conectado (db1:5432)'),
  (now() - interval '3 hours', 'ESTACAO-1', 1, 'ESTADO', 'LEITOR 1', 'OK', 'Leitor 1: aberto (COM1)'),
  (now() - interval '3 hours', 'ESTACAO-2', 1, 'ESTADO', 'BANCO', 'OK', 'Banco: conectado (db1:5432)'),
  (now() - interval '15 minutes', 'ESTACAO-2', 1, 'LEITOR_PERDIDO', 'LEITOR 1', 'FALHA', 'Leitor 1: perdido (COM1, 14:02:07)'),
  (now() - interval '20 minutes', 'ESTACAO-2', 1, 'ESTADO', 'PLATAFORMA', 'FALHA', 'Plataforma: falhou às 14:00:12 - Couldn''t connect to server');
SQL

cat >"$WORK/panel.conf" <<CONF
listen_address = 127.0.0.1
listen_port = 0
users_file = users
db_host = $WORK
db_port = 5432
db_name = zanto_shot
db_user = zanto_shot_painel
db_password = $PANEL_DB_PASSWORD
CONF
PANEL_PASSWORD=$(random_secret)
printf '%s\n' "$PANEL_PASSWORD" | "$BUILD/bin/zanto-panel" --config "$WORK/panel.conf" --add-user supervisor 2>/dev/null
"$BUILD/bin/zanto-panel" --config "$WORK/panel.conf" >"$WORK/panel.log" 2>&1 &
PANEL_PID=$!
for _ in $(seq 100); do grep -q '^zanto-panel: https' "$WORK/panel.log" && break; sleep 0.1; done
URL=$(sed -n 's/^zanto-panel: \(https:.*\)/\1/p' "$WORK/panel.log")
[[ $URL == https://127.0.0.1:* ]] || { cat "$WORK/panel.log" >&2; exit 1; }
mkdir -p "$OUT"
PANEL_URL=$URL PANEL_USER=supervisor PANEL_PASSWORD=$PANEL_PASSWORD PANEL_SEARCH=C00010 \
  /usr/bin/python3 "$ROOT/tests/line-panel/panel_browser.py" screenshots "$OUT"
echo "screenshots: $OUT/line-panel-home.png $OUT/line-panel-trace.png"
