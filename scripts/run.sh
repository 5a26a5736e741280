#!/usr/bin/env bash
# Runs the checkpoint on the demo database: installs what is missing, builds, makes sure the
# project's own PostgreSQL cluster is running (its data lives in /var/lib/zanto-checkpoint and is
# reused by later runs), loads the host database with demo data on first use, and starts the host
# program, which loads the library and opens the checkpoint screen modally.
# The traceability platform is the project's stand-in on https://127.0.0.1:8780, with a
# certificate of the demo's own that the demo's settings trust; every confirmation is reported to
# it and logged (zanto_mat.v_integracao_log_ecotrace).
# The line panel (zanto-panel) runs beside the screen on https://127.0.0.1:8443/ (user supervisor,
# password PANEL_PASSWORD in the demo secrets file); not on the fail-over formation.
#   run.sh [--ha] [extra zanto-host options, e.g. --non-modal, or --check to check the station]
#   --ha  on a fail-over formation made afresh in $STATE/ha (scripts/ha-formation.sh: monitor,
#         primary and synchronous secondary on 127.0.0.1:6440..6442) instead of the single
#         cluster; the screen reaches it through the host list and carries on when the primary
#         dies. Ending the screen stops the formation.
# Environment:
#   ZANTO_PLATFORM_FAULT  the stand-in's fault: refuse (platform down), hang (accepts, never
#                         answers), trickle (a byte every 0.4 s), huge (a 100 MiB reply), slow
#                         (answers after 3 s), unauthorized, server-error, not-success; default none
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"

STATE=${ZANTO_DEMO_STATE:-/var/lib/zanto-checkpoint}
ETC=${ZANTO_DEMO_ETC:-/etc/zanto-checkpoint}
SETTINGS=$ETC/checkpoint.ini
SECRETS=$ETC/demo-secrets.env
PORT=5433
DB=zanto_demo
TLS=$STATE/platform-tls
HA=
if [ "${1:-}" = --ha ]; then
  HA=1
  shift
fi

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" --product "$ROOT/build"

# The cluster's folder must be reachable by the postgres account.
mkdir -p "$STATE"
chmod 755 "$STATE"
# Installation settings and the demo's secrets, generated once, readable by root only.
umask 077
mkdir -p "$ETC"
if [ ! -f "$SECRETS" ]; then
  cat >"$SECRETS" <<SECRETS_EOF
ADMIN_PASSWORD=$(random_secret)
LOGIN_NAME=zanto_demo
LOGIN_PASSWORD=$(random_secret)
SECRETS_EOF
fi
if [ ! -f "$SETTINGS" ]; then
  cat >"$SETTINGS" <<SETTINGS_EOF
# Installation settings of the traceability checkpoint library.
[database]
role_password = $(random_secret)

[sound]
# notice_file = /usr/share/sounds/alert.wav

[paths]
# work_folder = /tmp/CORVANTA/

[serial]
# COM1 = /dev/ttyUSB0

[printers]
# LPT1 = /dev/usb/lp0

[platform]
ca_file = $TLS/cert.pem
SETTINGS_EOF
fi
# The platform stand-in's certificate for 127.0.0.1, made once; the settings trust it (a settings
# file written before the stand-in spoke https gets the line).
if [ ! -f "$TLS/cert.pem" ]; then
  mkdir -p "$TLS"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
    -subj /CN=zanto-demo-platform -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$TLS/key.pem" -out "$TLS/cert.pem" >/dev/null 2>&1
fi
if ! grep -q '^ca_file *=' "$SETTINGS"; then
  sed -i "s|^\[platform\]\$|[platform]\nca_file = $TLS/cert.pem|" "$SETTINGS"
fi
umask 022
if ! grep -q '^PLATFORM_PASSWORD=' "$SECRETS"; then
  echo "PLATFORM_PASSWORD=$(random_secret)" >>"$SECRETS"
fi
# The line panel's database login and its demo user's web password.
if ! grep -q '^PANEL_PASSWORD=' "$SECRETS"; then
  (umask 077; printf 'PANEL_DB_PASSWORD=%s\nPANEL_PASSWORD=%s\n' "$(random_secret)" \
    "$(random_secret)" >>"$SECRETS")
fi
. "$SECRETS"
ROLE_PASSWORD=$(sed -n 's/^role_password *= *//p' "$SETTINGS" | head -n 1)

# On a fail-over formation: the formation script starts it, loads the demo database on its
# primary and runs this script again inside it (ZANTO_DEMO_FORMATION set), then stops it.
if [ -n "$HA" ] && [ -z "${ZANTO_DEMO_FORMATION:-}" ]; then
  export ZANTO_ROLE_PASSWORD=$ROLE_PASSWORD LOGIN_NAME LOGIN_PASSWORD ZANTO_DEMO_FORMATION=1
  exec "$ROOT/scripts/ha-formation.sh" --dir "$STATE/ha" --database "$DB" -- "$0" --ha "$@"
fi

# The demo cluster.
if [ -n "$HA" ]; then
  SERVER_NAME=$HA_HOSTS/$DB
  echo "run: on the fail-over formation $HA_HOSTS (pg_autoctl show state: see the README)"
else
  SERVER_NAME=$STATE/run:$PORT/$DB
  if [ ! -f "$STATE/pgdata/PG_VERSION" ]; then
    echo "run: creating the demo database cluster in $STATE/pgdata"
    pg_init "$STATE/pgdata" "$ADMIN_PASSWORD"
  fi
  if ! pg_running "$STATE/pgdata"; then
    echo "run: starting the demo database server"
    pg_start "$STATE/pgdata" "$STATE/run" "$PORT"
  fi

  export PGHOST=$STATE/run PGPORT=$PORT PGUSER=postgres PGPASSWORD=$ADMIN_PASSWORD
  # The demo's slaughter day is the day it was loaded: a database loaded on an earlier day has
  # no lot for today, so it is made again for today.
  if psql -Atq -d postgres -c "SELECT 1 FROM pg_database WHERE datname = '$DB'" | grep -q 1 &&
    ! psql -Atq -d "$DB" -c "SELECT 1 FROM zanto_pec.lote_abate WHERE data = CURRENT_DATE
                             LIMIT 1" | grep -q 1; then
    echo "run: the demo's slaughter day is over; making a new one for today"
    psql -q -v ON_ERROR_STOP=1 -d postgres -c "DROP DATABASE $DB" >/dev/null
  fi
  if ! psql -Atq -d postgres -c "SELECT 1 FROM pg_database WHERE datname = '$DB'" | grep -q 1; then
    echo "run: loading the host database with demo data"
    ZANTO_ROLE_PASSWORD=$ROLE_PASSWORD LOGIN_NAME=$LOGIN_NAME LOGIN_PASSWORD=$LOGIN_PASSWORD \
      load_host_database "$DB"
  fi
  # A demo database loaded before the line panel existed gets its objects; then the panel's
  # read-only login.
  if ! psql -Atq -d "$DB" -c "SELECT 1 FROM pg_namespace WHERE nspname = 'zanto_painel'" |
    grep -q 1; then
    psql -q -v ON_ERROR_STOP=1 -d "$DB" -f "$ROOT/db/add-line-panel.sql" >/dev/null
  fi
  LOGIN_NAME=zanto_demo_painel LOGIN_PASSWORD=$PANEL_DB_PASSWORD \
    psql -q -v ON_ERROR_STOP=1 -d "$DB" -f "$ROOT/db/create-panel-login.sql" >/dev/null
fi
# The platform login's password, the same for the database row and the stand-in (never on a
# command line).
ZANTO_PLATFORM_PASSWORD=$PLATFORM_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -d "$DB" <<'SQL'
\getenv senha ZANTO_PLATFORM_PASSWORD
UPDATE zanto_mat.integracao_api SET senha = :'senha' WHERE nome = 'ECOTRACE';
UPDATE zanto_mat.integracao_api SET url = replace(url, 'http://127.0.0.1:8780', 'https://127.0.0.1:8780');
UPDATE zanto_mat.integracao_recurso
   SET stored_procedure = replace(stored_procedure, 'http://127.0.0.1:8780', 'https://127.0.0.1:8780');
SQL
unset PGPASSWORD

# --check checks the station instead of opening the screen; the display is one of its items.
CHECK=
for arg in "$@"; do [ "$arg" = --check ] && CHECK=1; done
if [ -z "$CHECK" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
run: there is no display (DISPLAY is not set), so the checkpoint screen cannot be shown.
     The demo database is ready. To run the screen on a virtual display:
         xvfb-run -a -s "-screen 0 1600x1024x24" scripts/run.sh
     or from a desktop session, run scripts/run.sh there.
MSG
  exit 1
fi

# The station's barcode reader (COM1) is the reader simulator on a pseudo-terminal; what is
# written into the scanner pipe (scripts/scan.sh) reaches the screen as a scanned packet.
SCANNER=$STATE/scanner
rm -f "$SCANNER" "$STATE/leitor1"
mkfifo -m 600 "$SCANNER"
"$ROOT/build/bin/zanto-reader-sim" --link "$STATE/leitor1" --stop '\r' --hold \
  0<>"$SCANNER" >"$STATE/reader-sim.log" 2>&1 &
SIMULATOR=$!
trap 'kill $SIMULATOR 2>/dev/null; rm -f "$SCANNER"' EXIT INT TERM

# The traceability platform stand-in; its requests are recorded in platform-requests.jsonl.
ZANTO_PLATFORM_PASSWORD=$PLATFORM_PASSWORD "$ROOT/build/bin/zanto-platform-sim" \
  --email ponto1@frigorifico-demo.example --port 8780 --tls "$TLS/cert.pem" "$TLS/key.pem" \
  --record "$STATE/platform-requests.jsonl" \
  --fault "${ZANTO_PLATFORM_FAULT:-none}" >"$STATE/platform-sim.log" 2>&1 &
PLATFORM=$!
trap 'kill $SIMULATOR $PLATFORM 2>/dev/null; rm -f "$SCANNER"' EXIT INT TERM
for _ in $(seq 1 100); do [ -s "$STATE/platform-sim.log" ] && break; sleep 0.1; done
if ! kill -0 $PLATFORM 2>/dev/null; then
  echo "run: the platform stand-in did not start (port 8780 in use?):" >&2
  cat "$STATE/platform-sim.log" >&2
  exit 1
fi
echo "run: traceability platform stand-in on $(head -n 1 "$STATE/platform-sim.log")" \
  "(fault: ${ZANTO_PLATFORM_FAULT:-none})"
for _ in $(seq 1 50); do [ -e "$STATE/leitor1" ] && break; sleep 0.1; done

# The label printers are the label printer stand-in: the identification label's port TSPRN is the
# default printer of a private print spooler whose queue prints to the stand-in on 127.0.0.1, the
# hide label's port LPT1 is the stand-in's pseudo-terminal. Every label received is shown in this
# terminal and appended to $STATE/labels.prn.
LABELS_LOG=$STATE/label-printer.log
rm -f "$STATE/lpt1"
"$ROOT/build/bin/zanto-label-printer" --listen 0 --link "$STATE/lpt1" \
  --capture "$STATE/labels.prn" >"$LABELS_LOG" 2>&1 &
PRINTER=$!
SPOOLER_DIR=$STATE/spooler
trap 'kill $SIMULATOR $PLATFORM $PRINTER ${SHOW_LABELS:-} 2>/dev/null; rm -f "$SCANNER";
      "$ROOT/scripts/private-spooler.sh" stop "$SPOOLER_DIR"' EXIT INT TERM
for _ in $(seq 1 50); do grep -q '^device ' "$LABELS_LOG" 2>/dev/null && break; sleep 0.1; done
PRINTER_PORT=$(sed -n 's/^listen 127\.0\.0\.1://p' "$LABELS_LOG")
"$ROOT/scripts/private-spooler.sh" stop "$SPOOLER_DIR"
"$ROOT/scripts/private-spooler.sh" start "$SPOOLER_DIR" "socket://127.0.0.1:$PRINTER_PORT"
"$ROOT/scripts/private-spooler.sh" default "$SPOOLER_DIR"
tail -n +3 -f "$LABELS_LOG" &
SHOW_LABELS=$!

# scripts/key.sh presses keys on the screen from another terminal, on this display (a virtual one
# of xvfb-run too).
DISPLAY_ENV=$STATE/display.env
printf 'DISPLAY=%q\nXAUTHORITY=%q\n' "${DISPLAY:-}" "${XAUTHORITY:-}" >"$DISPLAY_ENV"
trap 'kill $SIMULATOR $PLATFORM $PRINTER ${SHOW_LABELS:-} 2>/dev/null; rm -f "$SCANNER" "$DISPLAY_ENV";
      "$ROOT/scripts/private-spooler.sh" stop "$SPOOLER_DIR"' EXIT INT TERM

# The line panel, on the demo database with its read-only login. Its settings, users and
# self-signed certificate are the demo's own ($ETC/panel.conf, $STATE/panel/).
PANEL=
if [ -z "$CHECK" ] && [ -z "$HA" ]; then
    mkdir -p "$STATE/panel"
    chmod 700 "$STATE/panel"
    (umask 077; cat >"$ETC/panel.conf" <<PANEL_EOF
# The demo's line panel settings (scripts/run.sh writes them at every run).
listen_address = 127.0.0.1
listen_port = ${ZANTO_PANEL_PORT:-8443}
users_file = $STATE/panel/users
db_host = $STATE/run
db_port = $PORT
db_name = $DB
db_user = zanto_demo_painel
db_password = $PANEL_DB_PASSWORD
PANEL_EOF
    )
    printf '%s\n' "$PANEL_PASSWORD" |
      "$ROOT/build/bin/zanto-panel" --config "$ETC/panel.conf" --add-user supervisor 2>/dev/null
    "$ROOT/build/bin/zanto-panel" --config "$ETC/panel.conf" >"$STATE/panel.log" 2>&1 &
    PANEL=$!
    trap 'kill $SIMULATOR $PLATFORM $PRINTER ${SHOW_LABELS:-} $PANEL 2>/dev/null;
          rm -f "$SCANNER" "$DISPLAY_ENV"; "$ROOT/scripts/private-spooler.sh" stop "$SPOOLER_DIR"' \
      EXIT INT TERM
    for _ in $(seq 1 50); do grep -q '^zanto-panel: https' "$STATE/panel.log" && break; sleep 0.1; done
    if kill -0 $PANEL 2>/dev/null; then
      echo "run: line panel on https://127.0.0.1:${ZANTO_PANEL_PORT:-8443}/ (user supervisor," \
        "password: PANEL_PASSWORD in $SECRETS; self-signed certificate)"
    else
      echo "run: the line panel did not start (port ${ZANTO_PANEL_PORT:-8443} in use?):" >&2
      cat "$STATE/panel.log" >&2
      PANEL=
    fi
fi

if [ -n "$CHECK" ]; then
  echo "run: checking the station (station DEMO-STATION, company 1)"
else
  echo "run: opening the checkpoint screen (station DEMO-STATION, company 1)"
  echo "run: scan with: scripts/scan.sh 105350001001073; press keys with: scripts/key.sh F3"
fi
if [ -z "$HA" ] && [ -z "$CHECK" ] && PGPASSWORD=$ADMIN_PASSWORD psql -Atq -d "$DB" -c "SELECT 1
     FROM zanto_pec.registro_abate WHERE numero_brinco = '0105350001001073'
      AND data_abate = CURRENT_DATE" 2>/dev/null | grep -q 1; then
  echo "run: animal #7 of the README's walk-through is registered already today;" \
    "scripts/demo-db.sh reset makes the demo day afresh (then run this again)"
fi
[ -z "$CHECK" ] && echo "run: labels arrive at the label printer stand-in, shown here and kept in $STATE/labels.prn"
export ClientName=${ClientName:-DEMO-STATION}
export ZANTO_SETTINGS=$SETTINGS
export ZANTO_SERIAL_PORTS="COM1=$STATE/leitor1"
export ZANTO_PRINTER_PORTS="LPT1=$STATE/lpt1"
export CUPS_SERVER=$SPOOLER_DIR/cups.sock
# From the state folder: files the screen keeps in its current folder (the printer-graphics
# port, PORT.INI) stay there, not in the clone.
cd "$STATE"
ZANTO_DB_PASSWORD=$LOGIN_PASSWORD "$ROOT/build/bin/zanto-host" \
  --server "$SERVER_NAME" --user "$LOGIN_NAME" --company 1 "$@"
