# The traceability platform stand-in at a distance, over TLS (sourced, not run): a network
# namespace of its own joined to this one by a veth pair, the stand-in inside it on the
# namespace's loopback with a certificate made for this run, and a relay on the namespace's veth
# address in front of it. The delay is a netem qdisc on both ends of the pair when the kernel
# has netem; otherwise the relay itself holds the bytes (zanto-latency-relay). Traffic only goes
# between this namespace and the one made here.
#   dist_start ONE_WAY_MS EMAIL [STAND-IN OPTION...]   the stand-in's password: ZANTO_PLATFORM_PASSWORD
#   dist_stop                                         everything dist_start made (also on failure)
# Needs DIST_WORK (a private folder), DIST_PLATFORM_SIM (zanto-platform-sim) and DIST_RELAY
# (zanto-latency-relay); runs as root (namespaces, links, qdiscs).
# After dist_start: DIST_URL (https://ADDRESS:8443), DIST_CA (the certificate to trust),
# DIST_DELAY ("netem" or "relay": which one delays).

DIST_NS="" DIST_OUT="" DIST_IN=""
DIST_PIDS=()

dist_fail() { echo "distance: $*" >&2; return 1; }

dist_start() {
  local espera=$1 email=$2 rede porta
  shift 2
  [[ $espera =~ ^[0-9]+$ ]] || { dist_fail "one-way delay must be a number of ms: $espera"; return 1; }
  # Namespaces left by a run that was killed (its process is gone) go first.
  local velho
  for velho in $(ip netns list | sed -n 's/^zdist\([0-9]*\).*/\1/p'); do
    [ -d "/proc/$velho" ] && continue
    ip netns pids "zdist$velho" | xargs -r kill -9 || true
    ip netns del "zdist$velho" || true
    ip link del "zd${velho}a" 2>/dev/null || true
  done
  DIST_NS=zdist$$ DIST_OUT=zd$$a DIST_IN=zd$$b
  # A /30 of 10.232.0.0/16 that no other interface of this machine uses (other runs may be on).
  local n
  for n in $(seq 0 199); do
    rede=10.232.$(((n + $$) % 200 + 20))
    [ -z "$(ip route show "$rede.0/30")" ] && break
  done
  ip netns add "$DIST_NS" &&
    ip link add "$DIST_OUT" type veth peer name "$DIST_IN" &&
    ip link set "$DIST_IN" netns "$DIST_NS" &&
    ip addr add "$rede.1/30" dev "$DIST_OUT" &&
    ip link set "$DIST_OUT" up &&
    ip netns exec "$DIST_NS" ip addr add "$rede.2/30" dev "$DIST_IN" &&
    ip netns exec "$DIST_NS" ip link set "$DIST_IN" up &&
    ip netns exec "$DIST_NS" ip link set lo up ||
    { dist_fail "network namespace set-up failed (needs root and iproute2)"; return 1; }

  local atrasoRelay=$espera
  if [ "$espera" -gt 0 ] && tc qdisc add dev "$DIST_OUT" root netem delay "${espera}ms" 2>/dev/null &&
     ip netns exec "$DIST_NS" tc qdisc add dev "$DIST_IN" root netem delay "${espera}ms" 2>/dev/null; then
    DIST_DELAY=netem
    atrasoRelay=0
  else
    tc qdisc del dev "$DIST_OUT" root 2>/dev/null || true
    DIST_DELAY=relay
  fi

  # A certificate for the namespace's address, trusted by the client through DIST_CA.
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
      -subj /CN=zanto-distant-platform -addext "subjectAltName=IP:$rede.2" \
      -keyout "$DIST_WORK/platform-key.pem" -out "$DIST_WORK/platform-cert.pem" >/dev/null 2>&1 ||
    { dist_fail "openssl req failed"; return 1; }
  DIST_CA=$DIST_WORK/platform-cert.pem

  ip netns exec "$DIST_NS" "$DIST_PLATFORM_SIM" --email "$email" \
      --tls "$DIST_WORK/platform-cert.pem" "$DIST_WORK/platform-key.pem" "$@" \
      >"$DIST_WORK/platform.log" 2>&1 &
  DIST_PIDS+=($!)
  for _ in $(seq 1 100); do [ -s "$DIST_WORK/platform.log" ] && break; sleep 0.1; done
  porta=$(sed -n '1s|^https://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$DIST_WORK/platform.log")
  [ -n "$porta" ] || { dist_fail "platform stand-in did not start: $(cat "$DIST_WORK/platform.log")"; return 1; }

  # The relay's timers must not wait for a busy CPU: real-time priority where allowed (the
  # hold is then exact to a fraction of a millisecond; the stand-in and the client are not).
  local prioridade=()
  if [ "$atrasoRelay" -gt 0 ] && chrt -f 10 true 2>/dev/null; then prioridade=(chrt -f 10); fi
  ip netns exec "$DIST_NS" "${prioridade[@]}" "$DIST_RELAY" --listen "$rede.2:8443" --to "127.0.0.1:$porta" \
      --one-way-ms "$atrasoRelay" >"$DIST_WORK/relay.log" 2>&1 &
  DIST_PIDS+=($!)
  for _ in $(seq 1 100); do [ -s "$DIST_WORK/relay.log" ] && break; sleep 0.1; done
  grep -q '^listening on ' "$DIST_WORK/relay.log" ||
    { dist_fail "relay did not start: $(cat "$DIST_WORK/relay.log")"; return 1; }
  DIST_URL=https://$rede.2:8443
}

dist_stop() {
  [ -n "$DIST_NS" ] || return 0
  # The stand-in and the relay run in the namespace: its process list names them.
  ip netns pids "$DIST_NS" 2>/dev/null | xargs -r kill -TERM 2>/dev/null || true
  sleep 0.2
  ip netns pids "$DIST_NS" 2>/dev/null | xargs -r kill -KILL 2>/dev/null || true
  local pid
  for pid in "${DIST_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  DIST_PIDS=()
  ip netns del "$DIST_NS" 2>/dev/null || true
  ip link del "$DIST_OUT" 2>/dev/null || true
  DIST_NS=""
}
