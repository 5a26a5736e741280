#!/usr/bin/env bash
# Stations (host processes, each with its own station name and login) on the same lot and date
# confirm as fast as their reader simulators send; each station reads every animal of the head
# count and then two animals more than the lot's head count. With two stations, A takes the
# animals in order and B in reverse order; with more, the stations pair up from points spread
# over the lot (the second pair from the middle, and so on), the even ones forward and the odd
# ones backward, each wrapping round. Afterwards no slaughter sequence, ear tag or badge is
# registered twice, the lot holds exactly its head count, every animal of the head count is
# registered once (so every animal one station refused was registered by another) and the two
# extra animals by none.
#   check_concurrency.sh ZANTO_HOST ZANTO_READER_SIM [ANIMALS_PER_STATION] [STATIONS]
#   defaults: 50 animals per station, 2 stations (2 to 26)
#   ST_SEQUENCE  how the slaughter sequence is numbered: "lot" (blocks of the day's schedule, the
#                default) or "date-company" (over the slaughter date of the company)
#   ST_PACE_MS   each station reads an animal every that many ms (line pace): the ear tag, then
#                half way the badge and the confirmation; the readers stop once the lot is full.
#                Default 0: as fast as the readers send
#   ST_PLATFORM_FAILING  1: the platform refuses every try, so every confirmation is rolled
#                back: the stations read all their animals, then the lot must hold none
set -uo pipefail
ST_HOST=$1 ST_READER=$2
N=${3:-50}
K=${4:-2}
. "$(dirname "$0")/stations-lib.sh"
trap st_cleanup EXIT
[[ $K =~ ^[0-9]+$ ]] && [ "$K" -ge 2 ] && [ "$K" -le 26 ] || st_fail "2 to 26 stations: $K"

ESTACOES=()
for l in {A..Z}; do [ ${#ESTACOES[@]} -lt "$K" ] && ESTACOES+=("STATION-$l"); done
cabecas=$((K * N))
st_database $((cabecas + 2)) $cabecas || st_fail "test database not made"
MODO=${ST_SEQUENCE:-lot}
case $MODO in
  lot) busca=1 ;;
  date-company) busca=0 ;;
  *) st_fail "unknown ST_SEQUENCE: $MODO (lot or date-company)" ;;
esac
[ "$(st_value "UPDATE zanto.config_zanto SET tipo_sequencia_abate = 'E', buscar_seq_rastreabilidade = $busca
               RETURNING 1")" = 1 ] || st_fail "sequence mode not set"
for s in "${ESTACOES[@]}"; do st_station "$s" || st_fail "station $s not made"; done
for s in "${ESTACOES[@]}"; do st_start "$s" || st_fail "station $s did not start"; done

# ordem I: the animals station I reads, in its order.
pares=$(((K + 1) / 2))
ordem() {
  local i=$1 inicio
  inicio=$((i / 2 * cabecas / pares))
  if [ $((i % 2)) = 0 ]; then
    seq $((inicio + 1)) $cabecas
    [ "$inicio" = 0 ] || seq 1 "$inicio"
  else
    inicio=$((cabecas - inicio))
    seq "$inicio" -1 1
    [ "$inicio" = $cabecas ] || seq $cabecas -1 $((inicio + 1))
  fi
  echo $((cabecas + 1)) $((cabecas + 2)) | tr ' ' '\n'
}

contar() { st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE id_lote_abate = 9001"; }
PASSO=${ST_PACE_MS:-0} FALHANDO=${ST_PLATFORM_FAILING:-0}
[[ $PASSO =~ ^[0-9]+$ ]] || st_fail "ST_PACE_MS must be a number of ms: $PASSO"
espera() { sleep "$(awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }')"; }
# ler I: the reader lines of station I's animals, at its pace.
ler() {
  local a
  for a in $(ordem "$1"); do
    if [ "$PASSO" -gt 0 ]; then
      st_tag "$a"; echo
      espera $((PASSO / 2))
      st_badge "$a"; echo; echo 900000
      espera $((PASSO - PASSO / 2))
    else
      st_animal_lines "$a"
    fi
  done
}
inicio=$(date +%s.%N)
LEITORES=()
for i in "${!ESTACOES[@]}"; do
  ler "$i" >&"${ST_FD[${ESTACOES[$i]}]}" &
  LEITORES+=($!)
done
limite=$((SECONDS + ${ST_TIMEOUT:-600}))
pronto() {
  if [ "$FALHANDO" = 1 ]; then
    local p
    for p in "${LEITORES[@]}"; do kill -0 "$p" 2>/dev/null && return 1; done
    return 0
  fi
  [ "$(contar)" -ge $cabecas ]
}
until pronto || [ $SECONDS -ge $limite ]; do
  for s in "${ESTACOES[@]}"; do
    kill -0 "${ST_HOSTPID[$s]}" 2>/dev/null || st_fail "station $s ended: $(cat "$ST_WORK/$s.host.log")"
  done
  sleep 0.2
done
# At line pace the readers would go on through animals registered already: stopped here.
if [ "$PASSO" -gt 0 ] && [ "$FALHANDO" != 1 ]; then
  for p in "${LEITORES[@]}"; do
    filhos=$(pgrep -P "$p" || true)
    kill "$p" 2>/dev/null
    [ -n "$filhos" ] && kill $filhos 2>/dev/null
  done
fi
fim=$(date +%s.%N)
# The extra animals are read after the last registration: wait until every station rests.
for s in "${ESTACOES[@]}"; do st_wait_idle "$s" 2 60 || st_fail "station $s did not come to rest"; done
if [ "$FALHANDO" = 1 ]; then
  # Its readers are done when their lines are sent: the run ends when the stations rest (less
  # the 2 s of rest asked for).
  fim=$(awk -v t="$(date +%s.%N)" 'BEGIN { printf "%.3f", t - 2 }')
  total=$(contar)
  [ "$total" = 0 ] || st_fail "the platform refused every try, yet the lot holds $total registrations"
  lidos=$(( (cabecas + 2) * K ))
  awk -v k="$K" -v n="$lidos" -v i="$inicio" -v f="$fim" 'BEGIN {
    printf "platform failing: %d stations read %d animals in %.1f s, every confirmation refused and rolled back (0 registered)\n", k, n, f - i }'
  exit 0
fi

total=$(contar)
[ "$total" = $cabecas ] || st_fail "the lot holds $total registrations, its head count is $cabecas"
st_check_unique st_fail
st_check_none st_fail "animals of the head count not registered" "SELECT count(*) FROM zanto_pec.dia d
  WHERE d.id_dia BETWEEN 900001 AND $((900000 + cabecas))
    AND NOT EXISTS (SELECT 1 FROM zanto_pec.registro_abate r WHERE r.id_dia = d.id_dia)"
st_check_none st_fail "registrations whose badge is not their animal's" "SELECT count(*)
  FROM zanto_pec.registro_abate r WHERE r.id_lote_abate = 9001
   AND r.cracha <> 'K' || lpad((r.id_dia - 900000)::text, 5, '0')"
st_check_none st_fail "sequences outside the lot's block" "SELECT count(*) FROM zanto_pec.registro_abate
  WHERE id_lote_abate = 9001 AND sequencia_abate NOT BETWEEN 1 AND $cabecas"

partes=() soma=0
for s in "${ESTACOES[@]}"; do
  n=$(st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE usuario = '${ST_LOGIN[$s]}'")
  partes+=("station ${s#STATION-} $n")
  soma=$((soma + n))
done
[ "$soma" = "$total" ] || st_fail "the stations registered $soma, the lot holds $total"
awk -v p="$(IFS=,; echo "${partes[*]}")" -v t="$total" -v i="$inicio" -v f="$fim" 'BEGIN {
  gsub(/,/, ", ", p)
  printf "'"$MODO"' mode: %s registered; together %d in %.1f s: %.1f confirmations/s; 0 duplicates\n",
         p, t, f - i, t / (f - i) }'
