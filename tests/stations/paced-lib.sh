# A station worked at an operator's pace (sourced after stations-lib.sh, not run): each animal's
# ear tag and badge are read, then the confirmation, and what the screen showed decides what comes
# next, as it would for the operator. The screen's message lines come from its trace file
# (ZANTO_SCREEN_TRACE=$ST_WORK/NAME.trace, given to st_start).
#
# st_paced NAME FIRST LAST RESULTS: animals FIRST..LAST, until $ST_WORK/stop exists. One line per
# animal in RESULTS, after "begun I" when its ear tag is first read:
#   confirmed I SENT SHOWN   "CONFIRMADO!" shown at SHOWN for the confirmation sent at SENT
#   already I                the animal was refused as registered already (an earlier confirmation
#                            of this station reached the database although the screen failed)
#   stands I                 the commit went unanswered and the station found the registration
#                            written (not shown as "CONFIRMADO!")
#   waiting I SENT SHOWN     the screen said at SHOWN that it waits for the database's
#                            confirmation sent at SENT
# After a technical failure (the connection lost) the station confirms again; a refusal that asks
# for the badge or the ear tag (the reading was lost with the connection) gets it read again, the
# field being attended; after two other refusals, and after a failed reading, the animal is read
# again from the ear-tag field (F2, ear tag, badge). A station that shows nothing for 60 s fails.

st_trace_count() { [ -f "$ST_WORK/$1.trace" ] && wc -l <"$ST_WORK/$1.trace" || echo 0; }
st_trace_since() { tail -n +"$(($2 + 1))" "$ST_WORK/$1.trace" 2>/dev/null; }

# st_settle NAME MARK: until the screen has handled every packet sent to it (st_scan) and waits
# for input: its trace's "ocioso: N" line since line MARK with N at least the packets sent. A
# confirmation keeps the screen busy until its outcome is known, the wait for the database
# included. Fails after 60 s.
st_settle() {
  local name=$1 mark=$2 n limit=$((SECONDS + 60))
  while [ $SECONDS -lt $limit ]; do
    n=$(st_trace_since "$name" "$mark" | sed -n 's/^[0-9.]* ocioso: //p' | tail -n 1)
    [ -n "$n" ] && [ "$n" -ge "${ST_SENT[$name]:-0}" ] && return 0
    sleep 0.05
  done
  return 1
}

st_paced() {
  local name=$1 first=$2 last=$3 results=$4 i mark sent shown lines refusals
  : >"$results"
  for i in $(seq "$first" "$last"); do
    local read=1
    refusals=0
    [ -e "$ST_WORK/stop" ] && return 0
    echo "begun $i" >>"$results"
    while :; do
      [ -e "$ST_WORK/stop" ] && return 0
      kill -0 "${ST_HOSTPID[$name]}" 2>/dev/null || { echo "station $name ended" >&2; return 1; }
      if [ "$read" != 0 ]; then
        mark=$(st_trace_count "$name")
        # Reading again, the operator first calls the ear-tag field (F2): after a failure the
        # screen may be attending another field, where a scanned ear tag goes nowhere.
        case $read in
          2) st_scan "$name" F2 "$(st_tag "$i")" "$(st_badge "$i")" ;;
          3) st_scan "$name" "$(st_badge "$i")" ;;
          *) st_scan "$name" "$(st_tag "$i")" "$(st_badge "$i")" ;;
        esac
        st_settle "$name" "$mark" || { echo "station $name shows nothing" >&2; return 1; }
        lines=$(st_trace_since "$name" "$mark")
        if grep -q 'mensagem: Brinco já foi lido' <<<"$lines"; then
          echo "already $i" >>"$results"
          break
        fi
        if grep -q 'tecnica: Mensagem Técnica: .' <<<"$lines"; then
          read=2
          sleep 0.5
          continue
        fi
        read=0
        refusals=0
      fi
      mark=$(st_trace_count "$name")
      sent=$(date +%s.%N)
      st_scan "$name" 900000
      st_settle "$name" "$mark" || { echo "station $name shows nothing" >&2; return 1; }
      lines=$(st_trace_since "$name" "$mark")
      shown=$(sed -n 's/^\([0-9.]*\) mensagem: Aguardando a CONFIRMAÇÃO.*/\1/p' <<<"$lines" | head -n 1)
      [ -n "$shown" ] && echo "waiting $i $sent $shown" >>"$results"
      shown=$(sed -n 's/^\([0-9.]*\) mensagem: CONFIRMADO!$/\1/p' <<<"$lines" | head -n 1)
      if [ -n "$shown" ]; then
        echo "confirmed $i $sent $shown" >>"$results"
        break
      fi
      if grep -q 'Brinco já foi lido' <<<"$lines"; then
        echo "already $i" >>"$results"
        break
      fi
      if grep -q 'mensagem: Confirmação sem resposta, mas o registro ESTÁ GRAVADO' <<<"$lines"; then
        echo "stands $i" >>"$results"
        break
      fi
      if grep -q 'tecnica: Mensagem Técnica: .' <<<"$lines"; then
        sleep 0.5
      elif grep -q 'Informe o CRACHÁ' <<<"$lines"; then
        read=3  # the refusal attends the badge field: the badge is read again
      elif grep -q 'Informe o BRINCO' <<<"$lines"; then
        read=1  # the refusal attends the ear-tag field
      else
        refusals=$((refusals + 1))
        [ $refusals -ge 2 ] && read=2
      fi
    done
    sleep "${ST_PACE:-0.2}"
  done
}

# st_confirmed_after RESULTS TIME: confirmations sent after TIME and shown.
st_confirmed_after() {
  awk -v t="$2" '$1 == "confirmed" && $3 > t { n++ } END { print n + 0 }' "$1" 2>/dev/null || echo 0
}

# st_latency_p95 BEFORE RESULTS...: p95 of SHOWN - SENT in milliseconds over the confirmations
# shown before BEFORE (seconds since the epoch), and how many there were: "P95 COUNT".
st_latency_p95() {
  local before=$1; shift
  cat "$@" | awk -v b="$before" '$1 == "confirmed" && $4 < b { printf "%.3f\n", ($4 - $3) * 1000 }' |
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a 0"; exit }
                    i = int(NR * 0.95 + 0.999); if (i > NR) i = NR; printf "%.1f %d\n", v[i], NR }'
}
