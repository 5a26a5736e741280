#!/usr/bin/env bash
# Two stations (two host processes, two station names, two logins) on the same lot and date
# confirm as fast as their reader simulators send: station A takes the animals in order, station
# B in reverse order, both end with two animals more than the lot's head count. Afterwards no
# slaughter sequence, ear tag or badge is registered twice, the lot holds exactly its head count,
# every animal of the head count is registered once (so every animal one station refused was
# registered by the other) and the two extra animals by neither.
# MODE is how the slaughter sequence is numbered: "lot" (blocks of the day's schedule, the
# default) or "date" (over the slaughter date of the company).
#   check_concurrency.sh ZANTO_HOST ZANTO_READER_SIM [ANIMALS_PER_STATION] [MODE]
set -uo pipefail
ST_HOST=$1 ST_READER=$2
N=${3:-50}
MODO=${4:-lot}
. "$(dirname "$0")/stations-lib.sh"
trap st_cleanup EXIT

cabecas=$((2 * N))
st_database $((cabecas + 2)) $cabecas || st_fail "test database not made"
case $MODO in
  lot) busca=1 ;;
  date) busca=0 ;;
  *) st_fail "unknown mode $MODO (lot or date)" ;;
esac
st_value "UPDATE zanto.config_zanto SET tipo_sequencia_abate = 'E', buscar_seq_rastreabilidade = $busca" >/dev/null ||
  st_fail "sequence mode not set"
for s in STATION-A STATION-B; do st_station $s || st_fail "station $s not made"; done
st_start STATION-A || st_fail "station A did not start"
st_start STATION-B || st_fail "station B did not start"

contar() { st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE id_lote_abate = 9001"; }
inicio=$(date +%s.%N)
{ for i in $(seq 1 $((cabecas + 2))); do st_animal_lines $i; done; } >&"${ST_FD[STATION-A]}" &
{ for i in $(seq $cabecas -1 1) $((cabecas + 1)) $((cabecas + 2)); do st_animal_lines $i; done; } >&"${ST_FD[STATION-B]}" &
limite=$((SECONDS + ${ST_TIMEOUT:-600}))
while [ "$(contar)" -lt $cabecas ] && [ $SECONDS -lt $limite ]; do
  for s in STATION-A STATION-B; do
    kill -0 "${ST_HOSTPID[$s]}" 2>/dev/null || st_fail "station $s ended: $(cat "$ST_WORK/$s.host.log")"
  done
  sleep 0.2
done
fim=$(date +%s.%N)
# The extra animals are read after the last registration: wait until both stations rest.
st_wait_idle STATION-A 2 60 && st_wait_idle STATION-B 2 60 || st_fail "a station did not come to rest"

total=$(contar)
[ "$total" = $cabecas ] || st_fail "the lot holds $total registrations, its head count is $cabecas"
verificar() {  # verificar WHAT SQL: the SQL counts offending rows
  local n
  n=$(st_value "$2")
  [ "$n" = 0 ] || st_fail "$1: $n"
}
verificar "slaughter sequences written twice" "SELECT count(*) - count(DISTINCT sequencia_abate)
  FROM zanto_pec.registro_abate WHERE data_abate = CURRENT_DATE"
verificar "ear tags written twice" "SELECT count(*) - count(DISTINCT numero_brinco)
  FROM zanto_pec.registro_abate WHERE data_abate = CURRENT_DATE"
verificar "animals (DIA) written twice" "SELECT count(*) - count(DISTINCT id_dia)
  FROM zanto_pec.registro_abate WHERE data_abate = CURRENT_DATE"
verificar "badges written twice" "SELECT count(*) - count(DISTINCT cracha)
  FROM zanto_pec.registro_abate WHERE data_abate = CURRENT_DATE"
verificar "animals of the head count not registered" "SELECT count(*) FROM zanto_pec.dia d
  WHERE d.id_dia BETWEEN 900001 AND $((900000 + cabecas))
    AND NOT EXISTS (SELECT 1 FROM zanto_pec.registro_abate r WHERE r.id_dia = d.id_dia)"
verificar "registrations whose badge is not their animal's" "SELECT count(*)
  FROM zanto_pec.registro_abate r WHERE r.id_lote_abate = 9001
   AND r.cracha <> 'K' || lpad((r.id_dia - 900000)::text, 5, '0')"
verificar "sequences outside the lot's block" "SELECT count(*) FROM zanto_pec.registro_abate
  WHERE id_lote_abate = 9001 AND sequencia_abate NOT BETWEEN 1 AND $cabecas"

a=$(st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE usuario = '${ST_LOGIN[STATION-A]}'")
b=$(st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE usuario = '${ST_LOGIN[STATION-B]}'")
awk -v a="$a" -v b="$b" -v t="$total" -v i="$inicio" -v f="$fim" 'BEGIN {
  printf "'"$MODO"' mode: station A registered %d, station B %d, together %d in %.1f s: %.1f confirmations/s; 0 duplicates\n",
         a, b, t, f - i, t / (f - i) }'
