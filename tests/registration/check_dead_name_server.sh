#!/usr/bin/env bash
# Runs the confirmation's dead-name-server test in a private mount namespace whose
# /etc/resolv.conf names a local UDP socket that reads every query and never answers, as a dead
# plant name server does. The rest of the machine keeps its own name server.
#   check_dead_name_server.sh TEST_REGISTRATION_BINARY
set -euo pipefail
binario=$1
T=$(mktemp -d /tmp/zanto-dns.XXXXXX)
# An address of its own on loopback, so that runs in parallel do not meet on port 53.
endereco=127.$((RANDOM % 200 + 20)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1))
socat -u "UDP-RECV:53,bind=$endereco" OPEN:/dev/null &
surdo=$!
cleanup() {
  kill "$surdo" 2>/dev/null || true
  wait "$surdo" 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT INT TERM
for _ in $(seq 50); do
  ss -Hlun "src $endereco:53" | grep -q . && break
  sleep 0.1
done
ss -Hlun "src $endereco:53" | grep -q . || { echo "the silent name server did not start" >&2; exit 1; }
printf 'nameserver %s\noptions timeout:5 attempts:2\n' "$endereco" >"$T/resolv.conf"
ZANTO_TEST_NOME_MORTO=1 unshare -m sh -c 'mount --bind "$1" /etc/resolv.conf && exec "$2" "$3"' \
  sh "$T/resolv.conf" "$binario" --gtest_filter='ConfirmacaoComPlataforma.ServidorDeNomesMorto*' \
  | tee "$T/saida"
# A skipped test passes too: it must have run.
grep -q '^\[  PASSED  \] 1 test' "$T/saida"
