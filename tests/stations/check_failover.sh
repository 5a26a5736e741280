#!/usr/bin/env bash
# The plant's database survives the loss of its primary server. A fail-over formation (monitor,
# primary, synchronous secondary; scripts/ha-lib.sh) holds the host database; two stations (host
# processes reading from reader simulators) reach it through the host list and confirm animals of
# one lot at an operator's pace. When both have confirmed a few, the primary's node is killed
# (SIGKILL of its keeper and its server). Afterwards:
# - every animal a station showed as "CONFIRMADO!" is registered exactly once on the new primary;
# - no slaughter sequence, ear tag, animal or badge is registered twice;
# - both stations confirmed again after the kill, without being restarted;
# - the old primary, started again, rejoins as the secondary and the formation is healthy.
# Prints the figures: confirmation p95 with the synchronous secondary, the time from the kill to
# the first confirmation shown on the new primary, confirmations lost and doubled.
#   check_failover.sh ZANTO_HOST ZANTO_READER_SIM [CONFIRMATIONS_BEFORE [CONFIRMATIONS_AFTER]]
# Needs ZANTO_ROLE_PASSWORD; LOGIN_NAME and LOGIN_PASSWORD for the template's login.
set -uo pipefail
ST_HOST=$1 ST_READER=$2
BEFORE=${3:-5} AFTER=${4:-3}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
. "$ROOT/scripts/ha-lib.sh"

# Three free ports in a row on the loopback.
port=6540
while ss -Htln | awk '{ print $4 }' | grep -Eq ":($port|$((port + 1))|$((port + 2)))$"; do
  port=$((port + 3))
done
HA_WORK=$(mktemp -d /tmp/zanto-ha.XXXXXX)
FORMATION_UP=0
finish() {
  [ "$FORMATION_UP" = 1 ] && st_cleanup
  ha_stop
  rm -rf "$HA_WORK"
}
trap finish EXIT
fail() {
  echo "FAILED: $*"
  # What the stations and their readers said, for the failure's cause.
  if [ -n "${ST_WORK:-}" ]; then
    for f in "$ST_WORK"/*.log; do echo "== $(basename "$f")"; tail -n 5 "$f"; done
  fi
  exit 1
}

inicio=$SECONDS
ha_start "$HA_WORK" "$port" || { tail -n 30 "$HA_WORK"/logs/*.log; fail "the formation did not start"; }
echo "formation up in $((SECONDS - inicio)) s: $HA_HOSTS"
primario_inicial=$(ha_primary)
[ -n "$primario_inicial" ] || fail "the monitor names no primary: $(ha_state)"

# The host database on the primary; the stations' database is copied from it.
PGHOST=127.0.0.1 PGPORT=$((port + 1)) LOGIN_NAME=${LOGIN_NAME:-zanto_test} \
  LOGIN_PASSWORD=${LOGIN_PASSWORD:-$(random_secret)} load_host_database zanto_ha_template ||
  fail "host database not loaded"
PGHOST=127.0.0.1 PGPORT=$((port + 1)) psql -X -q -d zanto_ha_template \
  -c "DELETE FROM zanto_mat.integracao_api" >/dev/null || fail "template not prepared"

# Every psql of the stations library reaches the current primary through the host list.
export ZANTO_TEST_PGHOST=127.0.0.1,127.0.0.1 ZANTO_TEST_PGPORT=$((port + 1)),$((port + 2))
export ZANTO_TEST_ADMIN_PASSWORD=$PGPASSWORD ZANTO_TEST_TEMPLATE=zanto_ha_template
export PGTARGETSESSIONATTRS=read-write PGCONNECT_TIMEOUT=5
ST_SERVER=$HA_HOSTS
. "$ROOT/tests/stations/stations-lib.sh"
. "$ROOT/tests/stations/paced-lib.sh"
FORMATION_UP=1

# More animals than the stations confirm in the test, so that neither runs out.
N=1000
st_database $((2 * N)) $((2 * N)) || fail "test database not made"
for s in STATION-A STATION-B; do
  st_station $s || fail "station $s not made"
  st_start $s ZANTO_SCREEN_TRACE="$ST_WORK/$s.trace" || fail "station $s did not start"
done
st_paced STATION-A 1 $N "$ST_WORK/A.results" 2>"$ST_WORK/A.paced.log" &
PACED_A=$!
st_paced STATION-B $((N + 1)) $((2 * N)) "$ST_WORK/B.results" 2>"$ST_WORK/B.paced.log" &
PACED_B=$!
ST_PIDS+=($PACED_A $PACED_B)

# until_confirmed AFTER COUNT SECONDS: both stations showed COUNT confirmations after AFTER.
until_confirmed() {
  local limit=$((SECONDS + $3)) s
  while [ $SECONDS -lt $limit ]; do
    for s in A B; do
      kill -0 "${ST_HOSTPID[STATION-$s]}" 2>/dev/null ||
        fail "station $s ended: $(cat "$ST_WORK/STATION-$s.host.log")"
    done
    kill -0 $PACED_A 2>/dev/null || fail "station A stopped: $(cat "$ST_WORK/A.paced.log")"
    kill -0 $PACED_B 2>/dev/null || fail "station B stopped: $(cat "$ST_WORK/B.paced.log")"
    [ "$(st_confirmed_after "$ST_WORK/A.results" "$1")" -ge "$2" ] &&
      [ "$(st_confirmed_after "$ST_WORK/B.results" "$1")" -ge "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

until_confirmed 0 "$BEFORE" 180 || fail "the stations did not confirm $BEFORE animals each"
morte=$(date +%s.%N)
ha_kill "$primario_inicial"
echo "killed the primary $primario_inicial after $(cat "$ST_WORK"/A.results "$ST_WORK"/B.results |
  grep -c '^confirmed') confirmations"
until_confirmed "$morte" "$AFTER" 240 || {
  ha_state
  for s in A B; do
    echo "station $s, last screen lines:"
    tail -n 8 "$ST_WORK/STATION-$s.trace"
    grep ' caixa: ' "$ST_WORK/STATION-$s.trace" | tail -n 3
    tail -n 5 "$ST_WORK/STATION-$s.host.log" "$ST_WORK/$s.paced.log"
  done
  fail "the stations did not confirm $AFTER animals each after the fail-over"
}
touch "$ST_WORK/stop"
wait $PACED_A; wait $PACED_B
novo_primario=$(ha_primary)
[ -n "$novo_primario" ] && [ "$novo_primario" != "$primario_inicial" ] ||
  fail "no new primary after the kill: $(ha_state)"

# What the screens showed against what the new primary holds.
cat "$ST_WORK/A.results" "$ST_WORK/B.results" >"$ST_WORK/all.results"
confirmados=$(awk '$1 == "confirmed" { print 900000 + $2 }' "$ST_WORK/all.results" | paste -sd, -)
[ -n "$confirmados" ] || fail "no confirmation shown"
perdidos=$(st_value "SELECT count(*) FROM unnest(ARRAY[$confirmados]) AS c(id_dia)
  WHERE NOT EXISTS (SELECT 1 FROM zanto_pec.registro_abate r WHERE r.id_dia = c.id_dia)")
dobrados=$(st_value "SELECT count(*) FROM (SELECT id_dia FROM zanto_pec.registro_abate
  WHERE id_lote_abate = 9001 GROUP BY id_dia HAVING count(*) > 1) d")
[ "$perdidos" = 0 ] || fail "$perdidos animals shown as CONFIRMADO! are not registered"
[ "$dobrados" = 0 ] || fail "$dobrados animals registered twice"
st_check_unique fail
st_check_none fail "animals registered that no station worked on" "SELECT count(*)
  FROM zanto_pec.registro_abate WHERE id_lote_abate = 9001
   AND id_dia - 900000 NOT IN ($(awk '$1 == "begun" { print $2 }' "$ST_WORK/all.results" | paste -sd, -))"

primeiro=$(awk -v t="$morte" '$1 == "confirmed" && $4 > t { print $4 }' "$ST_WORK/all.results" |
  sort -n | head -n 1)
read -r p95 amostras <<<"$(st_latency_p95 "$morte" "$ST_WORK/all.results")"
recuperacao=$(awk -v a="$primeiro" -v m="$morte" 'BEGIN { printf "%.1f", a - m }')
ja=$(grep -c '^already' "$ST_WORK/all.results")
echo "confirmation p95 with the synchronous secondary: $p95 ms over $amostras confirmations"
echo "from the kill to the first confirmation shown on the new primary ($novo_primario): $recuperacao s"
echo "confirmations shown: $(grep -c '^confirmed' "$ST_WORK/all.results"), lost 0, doubled 0;" \
  "refused as registered already after a failed screen: $ja"
for s in A B; do
  echo "station $s: $(st_confirmed_after "$ST_WORK/$s.results" "$morte") confirmations after the kill"
done

# The stations are done; the old primary comes back and rejoins as the secondary.
for s in STATION-A STATION-B; do st_stop $s; done
ha_restart "$primario_inicial"
ha_wait_healthy 240 || { ha_state; fail "the formation did not become healthy again"; }
[ "$(ha_node_state "$primario_inicial")" = secondary ] ||
  fail "the old primary did not rejoin as the secondary: $(ha_state)"
echo "the old primary $primario_inicial rejoined as the secondary; the formation is healthy:"
ha_state
echo "fail-over test passed in $((SECONDS - inicio)) s"
