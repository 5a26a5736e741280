#!/usr/bin/env bash
# The plant's database survives the loss of any one of its machines. A fail-over formation runs
# on three machines of its own: network namespaces on a bridge of a private subnet made here, the
# monitor on one and a data node (primary, synchronous secondary) on each of the others, TLS
# everywhere, each made by the plant's own command for that machine (scripts/ha-plant.sh, through
# ha_start of scripts/ha-lib.sh). Two stations (host processes reading from reader simulators)
# reach the data nodes through the host list and with the CA that the plant's hosts command
# printed, and confirm animals of one lot at an operator's pace.
# When both have confirmed a few (with the secondary in sync), LOSS happens:
#   primary    the primary's keeper and server SIGKILLed and its link down (power loss)
#   standby    the same for the secondary
#   monitor    the monitor's keeper and server SIGKILLed
#   partition  the primary's link cut, its processes alive; once the secondary has taken over,
#              the old primary's keeper is killed, its link comes back and its server is started
#              again outside any keeper, answering as read-write
# Then, for every loss:
# - per station, the "CONFIRMADO!" lines of its screen equal the confirmations its driver counted,
#   and every animal shown as "CONFIRMADO!" is registered exactly once on the primary at the end;
#   no sequence, ear tag, animal or badge twice;
# - both stations confirm again after the loss (confirmations sent after it), without a restart;
# - a commit that waits is said to wait within a few seconds (5 s above the p95 of the
#   confirmations before the loss);
# and per loss:
#   primary    the first "CONFIRMADO!" after the kill within FAILOVER_BOUND s (default 25: the
#              goal is 15 s, measured by bench/failover.sh on a machine not shared); the
#              old primary, powered on again, rejoins as the secondary
#   standby    the longest confirmation during the loss at most 6 s more than the p95 of the
#              confirmations before it (a loaded machine's own time); the monitor reports the
#              primary alone (wait_primary); the secondary rejoins when powered on
#   monitor    both data nodes stay up (primary, secondary); the monitor comes back
#   partition  a new primary; confirmations go on
# Prints the figures: confirmation p95 before the loss, time from the loss to the first
# confirmation, the longest confirmation after the loss, lost and doubled.
#   check_failover.sh ZANTO_HOST ZANTO_READER_SIM LOSS [CONFIRMATIONS_BEFORE [CONFIRMATIONS_AFTER]]
# Needs root (namespaces), ZANTO_ROLE_PASSWORD; LOGIN_NAME and LOGIN_PASSWORD for the template's
# login.
set -uo pipefail
ST_HOST=$1 ST_READER=$2 LOSS=$3
BEFORE=${4:-5} AFTER=${5:-3}
BOUND=${FAILOVER_BOUND:-25}
case $LOSS in primary | standby | monitor | partition) ;; *) echo "unknown loss: $LOSS" >&2; exit 2 ;; esac
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
. "$ROOT/scripts/ha-lib.sh"

# The network of this run: names with this process's id, a /24 that no interface has.
for ns in $(ip netns list | sed -n 's/^zha\([0-9]*\)[m12].*/\1/p' | sort -u); do
  [ -d "/proc/$ns" ] || HA_NET=zha$ns ha_net_down
done
HA_NET=zha$$
for i in $(seq 0 200); do
  HA_SUBNET=10.239.$(( ($$ + i) % 200 + 20 ))
  ip -br addr | grep -q " $HA_SUBNET\." || break
done
port=6440
HA_WORK=$(mktemp -d /tmp/zanto-ha.XXXXXX)
FORMATION_UP=0
STALE=  # the old primary's server started outside its keeper
finish() {
  [ "$FORMATION_UP" = 1 ] && st_cleanup
  [ -n "$STALE" ] && runuser -u postgres -- "$(ha_bindir)/pg_ctl" -D "$HA_WORK/$STALE" -m immediate stop >/dev/null 2>&1
  ha_stop
  rm -rf "$HA_WORK"
}
trap finish EXIT
trap 'exit 143' INT TERM
fail() {
  echo "FAILED ($LOSS): $*"
  ha_state
  if [ -n "${ST_WORK:-}" ]; then
    for f in "$ST_WORK"/*.log "$ST_WORK"/*.results; do echo "== $(basename "$f")"; tail -n 8 "$f"; done
    for s in A B; do echo "== station $s, last screen lines"; tail -n 8 "$ST_WORK/STATION-$s.trace"; done
  fi
  exit 1
}

inicio=$SECONDS
ha_start "$HA_WORK" "$port" || { tail -n 30 "$HA_WORK"/logs/*.log; fail "the formation did not start"; }
echo "formation up in $((SECONDS - inicio)) s: $HA_HOSTS (TLS, CA $HA_CA as the hosts command printed it)"
# Nothing of the formation listens on the host; each node on its own address only.
ss -Htln | awk '{ print $4 }' | grep -Eq ":($port|$((port + 1))|$((port + 2)))$" &&
  fail "the formation listens on the host: $(ss -Htln)"
for node in monitor node1 node2; do
  [ "$(ip netns exec "$(ha_ns $node)" ss -Htln | awk '{ print $4 }' | sort -u)" = "$(ha_addr $node):$(ha_node_port $node)" ] ||
    fail "$node listens elsewhere than $(ha_addr $node): $(ip netns exec "$(ha_ns $node)" ss -Htln)"
done
# The plant's commands wrote each machine's service (verified with systemd-analyze as they did).
for node in monitor node1 node2; do
  grep -q '^ExecStart' "$HA_WORK/systemd/pgautofailover-$node.service" 2>/dev/null ||
    fail "no systemd unit for $node"
done
primario=$(ha_primary)
[ -n "$primario" ] || fail "the monitor names no primary"
secundario=$([ "$primario" = node1 ] && echo node2 || echo node1)

# The host database on the primary, over TLS verified against the formation's CA.
export PGSSLMODE=verify-full PGSSLROOTCERT=$HA_CA
PGHOST=$(ha_addr "$primario") PGPORT=$(ha_node_port "$primario") LOGIN_NAME=${LOGIN_NAME:-zanto_test} \
  LOGIN_PASSWORD=${LOGIN_PASSWORD:-$(random_secret)} load_host_database zanto_ha_template ||
  fail "host database not loaded"
PGHOST=$(ha_addr "$primario") PGPORT=$(ha_node_port "$primario") psql -X -q -d zanto_ha_template \
  -c "DELETE FROM zanto_mat.integracao_api" >/dev/null || fail "template not prepared"

# Every psql of the stations library reaches the current primary through the host list.
export ZANTO_TEST_PGHOST=$(ha_addr node1),$(ha_addr node2)
export ZANTO_TEST_PGPORT=$(ha_node_port node1),$(ha_node_port node2)
export ZANTO_TEST_ADMIN_PASSWORD=$PGPASSWORD ZANTO_TEST_TEMPLATE=zanto_ha_template
export PGTARGETSESSIONATTRS=read-write PGCONNECT_TIMEOUT=5
ST_SERVER=$HA_HOSTS
. "$ROOT/tests/stations/stations-lib.sh"
. "$ROOT/tests/stations/paced-lib.sh"
FORMATION_UP=1

N=1000
st_database $((2 * N)) $((2 * N)) || fail "test database not made"
for s in STATION-A STATION-B; do
  st_station $s || fail "station $s not made"
  st_start $s ZANTO_SCREEN_TRACE="$ST_WORK/$s.trace" ZANTO_DB_CA_FILE="$HA_CA" ||
    fail "station $s did not start"
done
st_paced STATION-A 1 $N "$ST_WORK/A.results" 2>"$ST_WORK/A.paced.log" &
PACED_A=$!
st_paced STATION-B $((N + 1)) $((2 * N)) "$ST_WORK/B.results" 2>"$ST_WORK/B.paced.log" &
PACED_B=$!
ST_PIDS+=($PACED_A $PACED_B)

# until_confirmed AFTER COUNT SECONDS: both stations showed COUNT confirmations sent after AFTER.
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
# until_true SECONDS COMMAND...: until COMMAND succeeds.
until_true() {
  local limit=$((SECONDS + $1)); shift
  while [ $SECONDS -lt $limit ]; do "$@" && return 0; sleep 0.5; done
  return 1
}

until_confirmed 0 "$BEFORE" 180 || fail "the stations did not confirm $BEFORE animals each"
# The commits so far were synchronous: the secondary is in sync with the primary.
estado=$(ha_psql "$primario" -d postgres -Atc "SELECT string_agg(sync_state, ',') FROM pg_stat_replication")
[[ $estado == sync || $estado == quorum ]] || fail "the secondary is not synchronous before the loss: '$estado'"

case $LOSS in
  primary) ha_kill "$primario"; ha_link "$primario" down ;;
  standby) ha_kill "$secundario"; ha_link "$secundario" down ;;
  monitor) ha_kill monitor ;;
  partition) ha_link "$primario" down ;;
esac
# The loss has happened: what is sent from now on is sent after it.
perda=$(date +%s.%N)
echo "$LOSS lost (primary $primario, secondary $secundario) after" \
  "$(cat "$ST_WORK"/A.results "$ST_WORK"/B.results | grep -c '^confirmed') confirmations"

case $LOSS in
  standby)
    until_true 60 eval '[ "$(ha_node_state "$primario")" = wait_primary ]' ||
      fail "the monitor does not report the primary alone (wait_primary)" ;;
  monitor)
    # (the secondary is read-only: the stations' PGTARGETSESSIONATTRS does not apply here)
    [ "$(PGTARGETSESSIONATTRS=any ha_psql "$primario" -d postgres -Atc 'SELECT pg_is_in_recovery()')" = f ] &&
      [ "$(PGTARGETSESSIONATTRS=any ha_psql "$secundario" -d postgres -Atc 'SELECT pg_is_in_recovery()')" = t ] ||
      fail "the data nodes did not stay primary and secondary without the monitor" ;;
esac
until_confirmed "$perda" "$AFTER" 240 || fail "the stations did not confirm $AFTER animals each after the loss"

if [ "$LOSS" = partition ]; then
  # The secondary took over; the old primary comes back outside its keeper, as read-write.
  until_true 60 eval '[ "$(ha_primary)" = "$secundario" ]' || fail "no new primary after the partition"
  ha_kill "$primario"
  ha_link "$primario" up
  HA_ON=$primario ha_as_postgres pg_ctl -D "$HA_WORK/$primario" -l "$HA_WORK/logs/$primario.stale.log" -w start >/dev/null ||
    { tail -n 20 "$HA_WORK/logs/$primario.stale.log" 2>/dev/null
      fail "the old primary did not start outside its keeper"; }
  STALE=$primario
  [ "$(ha_psql "$primario" -d postgres -Atc 'SELECT pg_is_in_recovery()')" = f ] ||
    fail "the old primary did not come back as read-write"
  volta=$(date +%s.%N)
  echo "the old primary $primario answers again as read-write, outside its keeper"
  # The stations go on for a while with two read-write servers reachable.
  until_confirmed "$volta" "$AFTER" 240 || fail "the stations did not confirm with the old primary back"
  sleep 20
fi

touch "$ST_WORK/stop"
wait $PACED_A; wait $PACED_B
if [ -n "$STALE" ]; then
  runuser -u postgres -- "$(ha_bindir)/pg_ctl" -D "$HA_WORK/$STALE" -m immediate stop >/dev/null 2>&1
fi
novo=$(ha_primary)
case $LOSS in
  primary | partition) [ -n "$novo" ] && [ "$novo" != "$primario" ] || fail "no new primary after the loss" ;;
  standby) [ "$novo" = "$primario" ] || fail "the primary changed: $novo" ;;
  # The monitor is still down: the node answers for itself.
  monitor) [ "$(PGTARGETSESSIONATTRS=any ha_psql "$primario" -d postgres -Atc 'SELECT pg_is_in_recovery()')" = f ] ||
             fail "$primario is no longer the primary" ;;
esac

# What the screens showed against what the primary holds.
for s in A B; do
  na=$(grep -c '^confirmed' "$ST_WORK/$s.results")
  nt=$(grep -c ' mensagem: CONFIRMADO!$' "$ST_WORK/STATION-$s.trace")
  [ "$na" = "$nt" ] || fail "station $s showed \"CONFIRMADO!\" $nt times, its driver counted $na"
done
cat "$ST_WORK/A.results" "$ST_WORK/B.results" >"$ST_WORK/all.results"
confirmados=$(awk '$1 == "confirmed" { print 900000 + $2 }' "$ST_WORK/all.results" | paste -sd, -)
[ -n "$confirmados" ] || fail "no confirmation shown"
perdidos=$(st_value "SELECT count(*) FROM unnest(ARRAY[$confirmados]) AS c(id_dia)
  WHERE (SELECT count(*) FROM zanto_pec.registro_abate r WHERE r.id_dia = c.id_dia) <> 1")
dobrados=$(st_value "SELECT count(*) FROM (SELECT id_dia FROM zanto_pec.registro_abate
  WHERE id_lote_abate = 9001 GROUP BY id_dia HAVING count(*) > 1) d")
[ "$perdidos" = 0 ] || fail "$perdidos animals shown as CONFIRMADO! are not registered exactly once"
[ "$dobrados" = 0 ] || fail "$dobrados animals registered twice"
st_check_unique fail
st_check_none fail "animals registered that no station worked on" "SELECT count(*)
  FROM zanto_pec.registro_abate WHERE id_lote_abate = 9001
   AND id_dia - 900000 NOT IN ($(awk '$1 == "begun" { print $2 }' "$ST_WORK/all.results" | paste -sd, -))"
# A commit that waited said so within a few seconds: 3 s after COMMIT, which comes after the
# confirmation's own work (on a loaded machine seconds too: its p95 before the loss is allowed).
read -r p95 amostras <<<"$(st_latency_p95 "$perda" "$ST_WORK/all.results")"
normal=$(awk -v p="$p95" 'BEGIN { printf "%.1f", p / 1000 }')
lento=$(awk -v n="$normal" '$1 == "waiting" && $4 - $3 > 5 + n { print $2, $4 - $3 }' "$ST_WORK/all.results" | head -n 1)
[ -z "$lento" ] || fail "animal ${lento% *}: the screen said it waits only after ${lento#* } s (bound 5 s + $normal s)"

primeiro=$(awk -v t="$perda" '$1 == "confirmed" && $3 > t { print $4 }' "$ST_WORK/all.results" | sort -n | head -n 1)
recuperacao=$(awk -v a="$primeiro" -v m="$perda" 'BEGIN { printf "%.1f", a - m }')
maior=$(awk -v t="$perda" '$1 == "confirmed" && $3 > t { d = $4 - $3; if (d > m) m = d } END { printf "%.1f", m }' "$ST_WORK/all.results")
echo "confirmation p95 with the synchronous secondary: $p95 ms over $amostras confirmations"
echo "from the loss to the first confirmation shown: $recuperacao s"
echo "longest confirmation after the loss: $maior s"
echo "confirmations shown: $(grep -c '^confirmed' "$ST_WORK/all.results"), lost 0, doubled 0;" \
  "refused as registered already: $(grep -c '^already' "$ST_WORK/all.results");" \
  "found written after an unanswered commit: $(grep -c '^stands' "$ST_WORK/all.results");" \
  "waits shown: $(grep -c '^waiting' "$ST_WORK/all.results")"
case $LOSS in
  primary) awk -v r="$recuperacao" -v b="$BOUND" 'BEGIN { exit !(r <= b) }' ||
             fail "the first confirmation after the loss came after $recuperacao s (bound $BOUND s)" ;;
  standby) awk -v m="$maior" -v n="$normal" 'BEGIN { exit !(m <= 6 + n) }' ||
             fail "a confirmation during the loss of the secondary took $maior s (bound 6 s + $normal s)" ;;
esac

# The lost machine comes back.
for s in STATION-A STATION-B; do st_stop $s; done
case $LOSS in
  primary | standby)
    perdido=$([ "$LOSS" = primary ] && echo "$primario" || echo "$secundario")
    ha_link "$perdido" up
    ha_restart "$perdido"
    ha_wait_healthy 240 || fail "the formation did not become healthy again"
    [ "$(ha_node_state "$perdido")" = secondary ] || fail "$perdido did not rejoin as the secondary"
    echo "$perdido, powered on again, rejoined as the secondary" ;;
  monitor)
    ha_restart monitor
    ha_wait_healthy 120 || fail "the formation did not become healthy with the monitor back"
    echo "the monitor is back; the formation is healthy" ;;
esac
ha_state
echo "loss of the $LOSS: test passed in $((SECONDS - inicio)) s"
