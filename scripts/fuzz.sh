#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with address and undefined-behaviour sanitizers (clang,
# in build-fuzz/) and runs each for the given time, starting from its seed corpus in
# fuzz/corpus/TARGET (new inputs go to a scratch copy, the seeds stay as they are).
#   fuzz.sh [SECONDS] [TARGET...]      default: 60 seconds, every target
# A crash stops with a non-zero exit and leaves the input in build-fuzz/crashes/TARGET/; add it
# to the target's corpus once fixed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(leitor_pacotes numedit numedit_edicao texto_conexao configuracao brinco
  json_plataforma parametros_sql)
BUILD=${ZANTO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}

CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANTO_FUZZ=ON -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "${TARGETS[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${TARGETS[@]}"; do
  scratch=$(mktemp -d /tmp/zanto-fuzz.XXXXXX)
  mkdir -p "$BUILD/crashes/$t"
  cp -r "$ROOT/fuzz/corpus/$t/." "$scratch/" 2>/dev/null || true
  echo "== $t: $SECONDS_EACH s"
  if ! "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
       -artifact_prefix="$BUILD/crashes/$t/" "$scratch" 2>"$BUILD/fuzz_$t.log"; then
    tail -n 40 "$BUILD/fuzz_$t.log"
    rm -rf "$scratch"
    echo "fuzz: $t crashed; input in $BUILD/crashes/$t/" >&2
    exit 1
  fi
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$BUILD/fuzz_$t.log" | tail -n 1
  rm -rf "$scratch"
done
