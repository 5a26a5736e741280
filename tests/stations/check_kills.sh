#!/usr/bin/env bash
# Crash safety: a station's host process is killed (SIGKILL, through the crash point named by
# ZANTO_FAILPOINT) at each point of a confirmation. Afterwards the database holds the whole
# registration with all its history rows or nothing of it, and when nothing was written a new
# station registers the animal. Every confirmation reports to the platform stand-in inside its
# transaction, so that the platform step (in-platform) is reached too.
#   check_kills.sh ZANTO_HOST ZANTO_READER_SIM ZANTO_PLATFORM_SIM
set -uo pipefail
ST_HOST=$1 ST_READER=$2 PLATFORM_SIM=$3
. "$(dirname "$0")/stations-lib.sh"
trap st_cleanup EXIT

pontos=(before-insert after-history-row in-platform before-commit after-commit)
st_database ${#pontos[@]} ${#pontos[@]} || st_fail "test database not made"
st_platform "$PLATFORM_SIM" || st_fail "platform stand-in not started"
st_station KILL-STATION || st_fail "station not made"
# Correlations the platform received so far.
correlacoes() { cat "$ST_WORK/platform.jsonl" 2>/dev/null | grep -c '"path":"/api/EnviaCorrelacionamentoAbate"'; }
logs0=$(st_value "SELECT count(*) FROM zanto_mat.integracao_log")
mortes=0
for i in $(seq 1 ${#pontos[@]}); do
  ponto=${pontos[$((i - 1))]}
  dia=$((900000 + i))
  enviadas=$(correlacoes)
  st_start KILL-STATION ZANTO_FAILPOINT="$ponto" || st_fail "$ponto: station did not start"
  st_scan KILL-STATION $(st_animal_lines $i)
  for _ in $(seq 300); do kill -0 "${ST_HOSTPID[KILL-STATION]}" 2>/dev/null || break; sleep 0.1; done
  kill -0 "${ST_HOSTPID[KILL-STATION]}" 2>/dev/null && st_fail "$ponto: the confirmation never reached the crash point"
  wait "${ST_HOSTPID[KILL-STATION]}"; status=$?
  [ "$status" = 137 ] || st_fail "$ponto: host was not killed at the crash point (exit $status): $(cat "$ST_WORK"/KILL-STATION.host.log)"
  mortes=$((mortes + 1))
  st_stop KILL-STATION
  registros=$(st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE id_dia = $dia")
  historico=$(st_value "SELECT count(*) FROM zanto_pec.historico_anomalia h
                          JOIN zanto_pec.registro_abate r USING (id_registro_abate) WHERE r.id_dia = $dia")
  esperado=0; [ "$ponto" = after-commit ] && esperado=1
  [ "$registros" = "$esperado" ] || st_fail "$ponto: $registros registrations of the animal, expected $esperado"
  [ "$historico" = $((2 * esperado)) ] || st_fail "$ponto: $historico history rows for $registros registrations"
  # The platform's log rows are written in the registration's transaction: one for each
  # registration of the lot, none left by a killed one.
  logs=$(($(st_value "SELECT count(*) FROM zanto_mat.integracao_log") - logs0))
  lote=$(st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE id_lote_abate = 9001")
  [ "$logs" = "$lote" ] || st_fail "$ponto: $logs platform log rows for the lot's $lote registrations"
  if [ "$ponto" = in-platform ] || [ "$ponto" = before-commit ] || [ "$ponto" = after-commit ]; then
    [ "$(correlacoes)" -gt "$enviadas" ] || st_fail "$ponto: the platform step was not reached"
  fi
  if [ "$registros" = 0 ]; then
    st_start KILL-STATION || st_fail "$ponto: station did not start again"
    st_scan KILL-STATION $(st_animal_lines $i)
    for _ in $(seq 200); do
      [ "$(st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE id_dia = $dia")" = 1 ] && break
      sleep 0.1
    done
    st_stop KILL-STATION
    [ "$(st_value "SELECT count(*) FROM zanto_pec.historico_anomalia h JOIN zanto_pec.registro_abate r
                    USING (id_registro_abate) WHERE r.id_dia = $dia")" = 2 ] ||
      st_fail "$ponto: the animal was not registered whole afterwards: $(cat "$ST_WORK"/KILL-STATION.host.log)"
  fi
  echo "$ponto: killed; $registros registration(s) left, whole ($SECONDS s)"
done
# No registration anywhere without its history, no duplicate sequence.
[ "$(st_value "SELECT count(*) FROM zanto_pec.registro_abate WHERE id_lote_abate = 9001")" = ${#pontos[@]} ] ||
  st_fail "the lot does not hold its ${#pontos[@]} animals"
[ "$(st_value "SELECT count(*) - count(DISTINCT sequencia_abate) FROM zanto_pec.registro_abate
                WHERE id_lote_abate = 9001")" = 0 ] || st_fail "a slaughter sequence was written twice"
echo "$mortes kills, 0 half-written registrations"
