#!/usr/bin/env bash
# zanto-host --check over a healthy demo station (readers on a reader stand-in, the hide label on a
# device file, the identification label on a private print spooler, the platform stand-in over
# https with a certificate of its own), then one broken variant per check: the broken check reads
# FAILED with what to do, and the exit status is 1. The database is a copy of the test template, dropped at the end.
#   check_station.sh HOST READER_SIM PLATFORM_SIM SPOOLER_SCRIPT
set -uo pipefail
host=$1 reader_sim=$2 platform_sim=$3 spooler=$4

T=$(mktemp -d /tmp/zanto-check.XXXXXX)
chmod 755 "$T"
db=zanto_check_$$
pids=()
admin() { PGHOST=$ZANTO_TEST_PGHOST PGPORT=$ZANTO_TEST_PGPORT PGUSER=postgres \
  PGPASSWORD=$ZANTO_TEST_ADMIN_PASSWORD psql -X -q -v ON_ERROR_STOP=1 "$@"; }
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  "$spooler" stop "$T/spooler" >/dev/null 2>&1
  admin -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1
  rm -rf "$T"
}
trap cleanup EXIT INT TERM

admin -d postgres -c "CREATE DATABASE $db TEMPLATE $ZANTO_TEST_TEMPLATE" >/dev/null || exit 1
sql() { admin -d "$db" -c "$1" >/dev/null || { echo "setup failed: $1"; exit 1; }; }

# Reader 1 (COM1) on a reader stand-in's pseudo-terminal.
"$reader_sim" --link "$T/leitor1" --stop '\r' --hold </dev/null >"$T/reader.log" 2>&1 &
pids+=($!)
# The platform stand-in over https, with a password shared through the environment only; the
# station trusts its certificate.
export ZANTO_PLATFORM_PASSWORD=check-$RANDOM$RANDOM
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=zanto-check -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$T/key.pem" -out "$T/cert.pem" >/dev/null 2>&1 || { echo "openssl req failed"; exit 1; }
export ZANTO_CA_FILE=$T/cert.pem
"$platform_sim" --email check@plant.example --record "$T/requests.jsonl" \
  --tls "$T/cert.pem" "$T/key.pem" >"$T/platform.log" 2>&1 &
pids+=($!)
# The print spooler whose default queue takes the identification labels.
"$spooler" start "$T/spooler" socket://127.0.0.1:9 >/dev/null || exit 1
"$spooler" default "$T/spooler" >/dev/null || exit 1
for _ in $(seq 1 100); do
  [ -e "$T/leitor1" ] && [ -s "$T/platform.log" ] && break
  sleep 0.1
done
url=$(head -n 1 "$T/platform.log")
[ -n "$url" ] || { echo "the platform stand-in did not start"; cat "$T/platform.log"; exit 1; }

# The demo station prints both labels: identification (method E) and hide label (LPT1).
sql "UPDATE zanto_pec.parametros SET metodo_identifica_animal_abate = 'E' WHERE codigo_empresa = 1"
sql "INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url)
     VALUES (1, 'ECOTRACE', 'check@plant.example', '$ZANTO_PLATFORM_PASSWORD', '$url')"

export ClientName=DEMO-STATION
export ZANTO_SERIAL_PORTS="COM1=$T/leitor1"
export ZANTO_PRINTER_PORTS="LPT1=$T/lpt1.prn"
export CUPS_SERVER=$T/spooler/cups.sock
export ZANTO_DB_PASSWORD=$ZANTO_TEST_LOGIN_PASSWORD
server="$ZANTO_TEST_PGHOST:$ZANTO_TEST_PGPORT/$db"
run_check() { "$host" --check --server "$server" --user "$ZANTO_TEST_LOGIN" --company 1 "$@"; }

passed=0 failed=0
fail() { failed=$((failed + 1)); echo "FAILED $1"; [ -n "${2:-}" ] && printf '%s\n' "$2"; }

# --- The healthy station: every check passes, exit status 0.
out=$(run_check 2>&1); rc=$?
if [ "$rc" = 0 ] && ! grep -q '^FAILED' <<<"$out" && grep -q 'station check passed' <<<"$out"; then
  passed=$((passed + 1))
else
  fail "healthy station: exit $rc" "$out"
fi
for expected in "OK      display: Qt platform offscreen" "OK      database: connected to $ZANTO_TEST_PGHOST:$ZANTO_TEST_PGPORT/$db" \
  "OK      role password" "OK      clock" "OK      company parameters" \
  "OK      station: DEMO-STATION" "OK      slaughter schedule" \
  "OK      reader 1: COM1 = $T/leitor1 opens exclusively at 9600 baud" \
  "OK      reader 2: not used" "OK      identification label port: TSPRN = spooler printer etiquetas" \
  "OK      identification label layout: layout 2" "OK      hide label port: LPT1 = $T/lpt1.prn" \
  "OK      hide label layout: layout 3" \
  "OK      platform: $url: token issued in"; do
  grep -qF -- "$expected" <<<"$out" && passed=$((passed + 1)) || fail "healthy line: $expected" "$out"
done
# The check sent nothing but the token request, printed nothing and left the reader free.
if grep -v '"path":"/Ecotrace/Autenticacao"' "$T/requests.jsonl" | grep -q .; then
  fail "only the token was requested" "$(cat "$T/requests.jsonl")"
else
  passed=$((passed + 1))
fi
[ ! -s "$T/lpt1.prn" ] && passed=$((passed + 1)) || fail "nothing written to the label port"
lpstat -o 2>/dev/null | grep -q . && fail "no spooler job" || passed=$((passed + 1))

# --json: the same checks, parsable, all ok.
json=$(run_check --json 2>/dev/null); rc=$?
if [ "$rc" = 0 ] && python3 -c '
import json, sys
r = json.load(sys.stdin)
assert r["ok"] is True and len(r["checks"]) >= 12
assert all(c["ok"] and c["name"] and c["detail"] for c in r["checks"])
' <<<"$json"; then
  passed=$((passed + 1))
else
  fail "json: exit $rc" "$json"
fi

# --- One broken variant per check: "NAME|SETUP SQL|UNDO SQL|ENV...|EXPECTED FAILED LINE".
# The variant's environment is given as NAME=VALUE words; SQL is run on the station's database
# before the check and undone after it.
variant() {
  local name=$1 setup=$2 undo=$3 envs=$4 expected=$5 extra=${6:-}
  [ -n "$setup" ] && sql "$setup"
  local out rc
  # shellcheck disable=SC2086
  out=$(env $envs "$host" --check --server "${SERVER_OVERRIDE:-$server}" \
    --user "$ZANTO_TEST_LOGIN" --company 1 $extra 2>&1); rc=$?
  [ -n "$undo" ] && sql "$undo"
  if [ "$rc" = 1 ] && grep -qF -- "FAILED  $expected" <<<"$out" && grep -q -- '        -> ' <<<"$out" &&
    grep -q 'station check FAILED' <<<"$out"; then
    passed=$((passed + 1))
  else
    fail "variant $name: exit $rc" "$out"
  fi
}
variant "role password" "" "" "ZANTO_ROLE_PASSWORD=wrong" "role password:"
variant "clock" "" "" "TZ=Pacific/Kiritimati" "clock:"
variant "company parameters" \
  "ALTER TABLE zanto_pec.parametros DISABLE TRIGGER ALL;
   UPDATE zanto_pec.parametros SET codigo_empresa = 91 WHERE codigo_empresa = 1" \
  "UPDATE zanto_pec.parametros SET codigo_empresa = 1 WHERE codigo_empresa = 91;
   ALTER TABLE zanto_pec.parametros ENABLE TRIGGER ALL" \
  "" "company parameters: company 1 has no row"
variant "station" "" "" "ClientName=OTHER-STATION" "station: OTHER-STATION has no row"
variant "schedule" \
  "UPDATE zanto_pec.lote_abate SET data = data + interval '1000 days' WHERE data = current_date" \
  "UPDATE zanto_pec.lote_abate SET data = data - interval '1000 days' WHERE data = current_date + interval '1000 days'" \
  "" "slaughter schedule: company 1 has no slaughter lot for today"
variant "reader 1 missing" "" "" "ZANTO_SERIAL_PORTS=COM1=$T/nowhere" \
  "reader 1: COM1 = $T/nowhere: the device does not exist"
variant "reader 1 unmapped" \
  "UPDATE zanto_pcp.parametro_balanca SET porta_leitor = 'LEITOR' WHERE estacao = 'DEMO-STATION'" \
  "UPDATE zanto_pcp.parametro_balanca SET porta_leitor = 'COM1' WHERE estacao = 'DEMO-STATION'" \
  "" "reader 1: port LEITOR is not mapped to a device"
variant "reader 2" \
  "UPDATE zanto_pcp.parametro_balanca SET ativa_leitor_2 = 1, tipo_leitor_2 = 'S', porta_leitor_2 = 'COM2' WHERE estacao = 'DEMO-STATION'" \
  "UPDATE zanto_pcp.parametro_balanca SET ativa_leitor_2 = 0, tipo_leitor_2 = 'N' WHERE estacao = 'DEMO-STATION'" \
  "ZANTO_SERIAL_PORTS=COM1=$T/leitor1;COM2=$T/rfid" "reader 2: COM2 = $T/rfid: the device does not exist"
variant "hide label port unmapped" "" "" "ZANTO_PRINTER_PORTS=" \
  "hide label port: LPT1: printer port LPT1 is not mapped"
variant "hide label port unwritable" "" "" "ZANTO_PRINTER_PORTS=LPT1=/dev/nonexistent-lp" \
  "hide label port: LPT1: /dev/nonexistent-lp: no such device"
variant "no default printer" "" "" "CUPS_SERVER=$T/no-spooler.sock" "identification label port: TSPRN:"
lpadmin -x etiquetas >/dev/null 2>&1
variant "queue gone" "" "" "" "identification label port: TSPRN:"
lpadmin -p etiquetas -E -v socket://127.0.0.1:9 -m raw 2>/dev/null && lpadmin -d etiquetas
"$spooler" start "$T/spooler2" socket://127.0.0.1:9 >/dev/null || fail "second spooler started"
CUPS_SERVER=$T/spooler2/cups.sock lpadmin -d etiquetas
CUPS_SERVER=$T/spooler2/cups.sock cupsreject etiquetas
variant "queue rejects jobs" "" "" "CUPS_SERVER=$T/spooler2/cups.sock" \
  "identification label port: TSPRN: printer \"etiquetas\" rejects jobs"
"$spooler" stop "$T/spooler2" >/dev/null 2>&1
variant "layout inactive" "UPDATE zanto_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 3" \
  "UPDATE zanto_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 3" \
  "" "hide label layout: layout 3"
variant "layout query broken" \
  "UPDATE zanto_ven.layout_exp SET sql = sql || ' JOIN nowhere.missing m ON true' WHERE id_layout_exp = 2" \
  "UPDATE zanto_ven.layout_exp SET sql = replace(sql, ' JOIN nowhere.missing m ON true', '') WHERE id_layout_exp = 2" \
  "" "identification label layout: layout 2"
variant "no layout named" \
  "UPDATE zanto_pec.parametros SET id_layout_etiqueta_couro = NULL WHERE codigo_empresa = 1" \
  "UPDATE zanto_pec.parametros SET id_layout_etiqueta_couro = 3 WHERE codigo_empresa = 1" \
  "" "hide label layout: the company's parameters name no layout"
variant "platform login" \
  "UPDATE zanto_mat.integracao_api SET senha = 'wrong' WHERE nome = 'ECOTRACE'" \
  "UPDATE zanto_mat.integracao_api SET senha = '$ZANTO_PLATFORM_PASSWORD' WHERE nome = 'ECOTRACE'" \
  "" "platform: $url: the token request failed"
variant "platform down" \
  "UPDATE zanto_mat.integracao_api SET url = 'https://127.0.0.1:9' WHERE nome = 'ECOTRACE'" \
  "UPDATE zanto_mat.integracao_api SET url = '$url' WHERE nome = 'ECOTRACE'" \
  "" "platform: https://127.0.0.1:9: the token request failed: Autenticação falhou: Socket Error"
# Plain http would carry the platform password in clear: FAILED, and nothing is sent.
plain=${url/https:/http:}
: >"$T/requests.jsonl"
variant "platform over plain http" \
  "UPDATE zanto_mat.integracao_api SET url = '$plain' WHERE nome = 'ECOTRACE'" \
  "UPDATE zanto_mat.integracao_api SET url = '$url' WHERE nome = 'ECOTRACE'" \
  "" "platform: $plain: not https, the token request would send the password in clear"
[ ! -s "$T/requests.jsonl" ] && passed=$((passed + 1)) || fail "plain http: a request was sent"
# A platform's long error page is cut to a few hundred bytes in the output.
"$platform_sim" --email check@plant.example --tls "$T/cert.pem" "$T/key.pem" \
  --fault long-error >"$T/platform-long.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$T/platform-long.log" ] && break; sleep 0.1; done
long_url=$(head -n 1 "$T/platform-long.log")
sql "UPDATE zanto_mat.integracao_api SET url = '$long_url' WHERE nome = 'ECOTRACE'"
out=$(run_check 2>&1); rc=$?
sql "UPDATE zanto_mat.integracao_api SET url = '$url' WHERE nome = 'ECOTRACE'"
line=$(grep '^FAILED  platform:' <<<"$out")
if [ "$rc" = 1 ] && [ -n "$line" ] && [ "${#line}" -lt 600 ] && grep -q 'bytes)' <<<"$line"; then
  passed=$((passed + 1))
else
  fail "long platform error cut: exit $rc, ${#line} characters" "$out"
fi

# A printer port that is a FIFO is not opened: its reader would get end-of-file.
mkfifo "$T/lpt-fifo"
cat "$T/lpt-fifo" >/dev/null 2>&1 &
fifo_reader=$!
pids+=($fifo_reader)
out=$(ZANTO_PRINTER_PORTS="LPT1=$T/lpt-fifo" run_check 2>&1)
grep -qF "OK      hide label port: LPT1 = $T/lpt-fifo, writable" <<<"$out" &&
  passed=$((passed + 1)) || fail "FIFO port: line" "$out"
sleep 0.2
kill -0 $fifo_reader 2>/dev/null && passed=$((passed + 1)) || fail "FIFO port: the check opened it"

# The company cannot be looked up: its item carries the error and says what to do; what is
# looked up by the company reads "not checked".
sql "REVOKE SELECT ON zanto_pec.parametros FROM zanto_user"
out=$(run_check 2>&1); rc=$?
sql "GRANT SELECT ON zanto_pec.parametros TO zanto_user"
if [ "$rc" = 1 ] && grep -q '^FAILED  company parameters: .*permission denied' <<<"$out" &&
  grep -q '^FAILED  station: not checked: the company could not be looked up' <<<"$out" &&
  grep -q '^FAILED  platform: not checked: the company could not be looked up' <<<"$out" &&
  ! grep -q 'see the error above' <<<"$out"; then
  passed=$((passed + 1))
else
  fail "company lookup failed: exit $rc" "$out"
fi

# A settings file this account cannot read: the error, and the group to join.
printf '[database]\nrole_password = x\n' >"$T/private.ini"
chgrp daemon "$T/private.ini" && chmod 640 "$T/private.ini"
out=$(cd / && runuser -u nobody -- env ZANTO_SETTINGS="$T/private.ini" "$host" --check \
  --server "$server" --user "$ZANTO_TEST_LOGIN" --company 1 2>&1); rc=$?
if [ "$rc" = 1 ] && grep -q "^FAILED  settings: .*$T/private.ini: Permission denied" <<<"$out" &&
  grep -q 'add nobody to the group daemon' <<<"$out"; then
  passed=$((passed + 1))
else
  fail "unreadable settings: exit $rc" "$out"
fi
SERVER_OVERRIDE="$ZANTO_TEST_PGHOST:$ZANTO_TEST_PGPORT/no_such_db" \
  variant "database" "" "" "" "database: cannot connect to"

# A wrong login never reaches the later checks: each reads FAILED, not checked.
out=$(ZANTO_DB_PASSWORD=wrong run_check 2>&1); rc=$?
if [ "$rc" = 1 ] && [ "$(grep -c '^FAILED' <<<"$out")" -ge 10 ] &&
  grep -q 'platform: not checked' <<<"$out" && ! grep -v '^OK      display' <<<"$out" | grep -q '^OK'; then
  passed=$((passed + 1))
else
  fail "wrong login: exit $rc" "$out"
fi
# Nothing secret is printed.
for secret in "$ZANTO_PLATFORM_PASSWORD" "$ZANTO_TEST_LOGIN_PASSWORD" "$ZANTO_ROLE_PASSWORD"; do
  if run_check --json 2>&1 | grep -qF -- "$secret"; then fail "a secret was printed"; else
    passed=$((passed + 1)); fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
