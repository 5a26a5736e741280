#!/usr/bin/env bash
# The confirmation with the traceability platform a network round trip away over TLS:
# puts the platform stand-in in a network namespace behind a delay (bench/distance-lib.sh), then
# runs scripts/bench.sh for confirmation_bench's BM_ConfirmacaoPlataformaDistante rows (kept
# connection; line pace with and without the connection opened at the ear tag) and screen_bench's
# BM_ConfirmacaoNaTelaCompleta only, with the client trusting the stand-in's certificate through
# ZANTO_CA_FILE. Reports p50, p95 and max.
# Everything started here is stopped at the end, also on failure.
#   bench/distance.sh [--one-way-ms N] [BENCH.SH OPTION...]
#     --one-way-ms    delay each way (default 50: a round trip of 100 ms)
#     --idle-s        the stand-in's idle limit, which the line-pace rows wait out before each
#                     sample (default 1)
#     --pause-ms      the operator's moment between the ear tag and F12 (default 500)
#     other options go to scripts/bench.sh (e.g. --scale 20000); default --scale 1000000
#   ZANTO_BENCH_BUILD_DIR   build folder (default build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
. "$ROOT/bench/distance-lib.sh"

ESPERA=50 OCIOSO=1 PAUSA=500
ARGS=()
while [ $# -gt 0 ]; do
  case $1 in
    --one-way-ms) [ $# -ge 2 ] || { echo "distance.sh: --one-way-ms needs a value" >&2; exit 2; }
                  ESPERA=$2; shift 2 ;;
    --idle-s|--pause-ms)
      [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || { echo "distance.sh: $1 needs a number" >&2; exit 2; }
      if [ "$1" = --idle-s ]; then OCIOSO=$2; else PAUSA=$2; fi
      shift 2 ;;
    *) ARGS+=("$1"); shift ;;
  esac
done
[[ $ESPERA =~ ^[0-9]+$ ]] || { echo "distance.sh: --one-way-ms needs a number" >&2; exit 2; }
printf '%s\n' "${ARGS[@]}" | grep -q -- '^--scale' || ARGS+=(--scale 1000000)

"$ROOT/scripts/install-deps.sh"
BUILD=${ZANTO_BENCH_BUILD_DIR:-$ROOT/build-bench}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZANTO_SANITIZE=OFF \
    -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zanto-platform-sim zanto-latency-relay

DIST_WORK=$(mktemp -d /tmp/zanto-bench-distance.XXXXXX)
DIST_PLATFORM_SIM=$BUILD/bin/zanto-platform-sim
DIST_RELAY=$BUILD/bench/zanto-latency-relay
cleanup() {
  # bench.sh runs in the background so that a signal to this script stops it at once; its own
  # trap then stops its database server.
  if [ -n "${BENCH:-}" ]; then
    kill -TERM "$BENCH" 2>/dev/null || true
    wait "$BENCH" 2>/dev/null || true
  fi
  dist_stop
  rm -rf "$DIST_WORK"
}
trap cleanup EXIT INT TERM

# The login the benchmark configures (teste::kEmailPlataforma, company 1's CNPJ), a password of
# this run.
SENHA=$(random_secret)
ZANTO_PLATFORM_PASSWORD=$SENHA dist_start "$ESPERA" demo@frigo.example --cnpj 12345678000190 \
  --keep-alive-timeout "$OCIOSO"
echo "== platform stand-in at $DIST_URL, $ESPERA ms each way (delay by $DIST_DELAY), TLS," \
  "idle limit $OCIOSO s, operator's pause $PAUSA ms"

# The rows that need the distant stand-in: the confirmation in the controller, and everything the
# operator waits for on the Qt screen (screen_bench).
ZANTO_BENCH_DISTANT_PLATFORM=$DIST_URL ZANTO_BENCH_DISTANT_PLATFORM_PASSWORD=$SENHA \
  ZANTO_CA_FILE=$DIST_CA ZANTO_BENCH_FILTER='BM_ConfirmacaoPlataformaDistante|BM_ConfirmacaoNaTelaCompleta' \
  ZANTO_BENCH_PLATFORM_IDLE_MS=$((OCIOSO * 1000)) ZANTO_BENCH_OPERATOR_PAUSE_MS=$PAUSA \
  "$ROOT/scripts/bench.sh" "${ARGS[@]}" confirmation_bench screen_bench &
BENCH=$!
status=0
wait "$BENCH" || status=$?
BENCH=""
exit $status
