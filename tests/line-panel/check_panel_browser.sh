#!/usr/bin/env bash
# The line panel as a person uses it, in headless Chromium: a real station (host process reading
# from a reader simulator) confirms an animal while the home page is open; the panel_browser.py
# steps check that it shows up within 2 s without a reload, its trace, its lot and the lot's CSV,
# and that a wrong password is refused. The panel listens on a free port of 127.0.0.1.
#   check_panel_browser.sh ZANTO_HOST ZANTO_READER_SIM ZANTO_PANEL
set -uo pipefail
ST_HOST=$1 ST_READER=$2 PANEL_BIN=$3
. "$(dirname "$0")/../stations/stations-lib.sh"
PANEL_PID=
cleanup() {
  [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null && wait "$PANEL_PID" 2>/dev/null
  st_cleanup
}
trap cleanup EXIT
[ -x /usr/bin/chromium ] && [ -x /usr/bin/chromedriver ] || st_fail "chromium and chromium-driver are not installed"

st_database 10 10 || st_fail "test database not made"
st_station PANEL-STATION || st_fail "station not made"
st_start PANEL-STATION || st_fail "station did not start"

# The panel on the test database with the panel's read-only login.
mkdir -p "$ST_WORK/panel"
cat >"$ST_WORK/panel/panel.conf" <<CONF
listen_address = 127.0.0.1
listen_port = 0
users_file = users
db_host = $ZANTO_TEST_PGHOST
db_port = $ZANTO_TEST_PGPORT
db_name = $ST_DB
db_user = $ZANTO_TEST_PANEL_LOGIN
db_password = $ZANTO_TEST_PANEL_PASSWORD
poll_ms = 100
CONF
PANEL_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$PANEL_PASSWORD" | "$PANEL_BIN" --config "$ST_WORK/panel/panel.conf" --add-user inspetor ||
  st_fail "user not added"
ASAN_OPTIONS=detect_leaks=0 "$PANEL_BIN" --config "$ST_WORK/panel/panel.conf" >"$ST_WORK/panel.log" 2>&1 &
PANEL_PID=$!
for _ in $(seq 100); do grep -q '^zanto-panel: https' "$ST_WORK/panel.log" && break; sleep 0.1; done
URL=$(sed -n 's/^zanto-panel: \(https:.*\)/\1/p' "$ST_WORK/panel.log")
[[ $URL == https://127.0.0.1:* ]] || st_fail "panel did not start: $(cat "$ST_WORK/panel.log")"

cat >"$ST_WORK/sql.sh" <<'SH'
#!/usr/bin/env bash
PGPASSWORD=$ZANTO_TEST_ADMIN_PASSWORD exec psql -X -q -At -v ON_ERROR_STOP=1 -h "$ZANTO_TEST_PGHOST" \
  -p "$ZANTO_TEST_PGPORT" -U postgres -d "$PANEL_DB" -c "$1"
SH
chmod 700 "$ST_WORK/sql.sh"

PANEL_URL=$URL PANEL_USER=inspetor PANEL_PASSWORD=$PANEL_PASSWORD PANEL_DB=$ST_DB \
  PANEL_SCAN=$ST_WORK/PANEL-STATION.in PANEL_TAG=$(st_tag 6) PANEL_BADGE=$(st_badge 6) \
  PANEL_SQL=$ST_WORK/sql.sh timeout 180 /usr/bin/python3 "$(dirname "$0")/panel_browser.py" test ||
  st_fail "browser steps failed; panel log: $(cat "$ST_WORK/panel.log")"
kill -0 "$PANEL_PID" 2>/dev/null || st_fail "the panel ended: $(cat "$ST_WORK/panel.log")"
echo "panel browser test passed"
