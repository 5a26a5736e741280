#!/usr/bin/env bash
# Configures and builds the project.
#   build.sh [--sanitize] [--product] [BUILD_DIR]
# --sanitize  address and undefined-behaviour sanitizers, debug build (what the tests use)
# --product   only the library and the programs, without tests and benchmarks
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
sanitize=OFF
type=RelWithDebInfo
extras=ON
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; type=Debug; shift ;;
    --product) extras=OFF; shift ;;
    *) break ;;
  esac
done
dir=${1:-$ROOT/build}
cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=$type -DZANTO_SANITIZE=$sanitize \
  -DZANTO_BUILD_TESTS=$extras -DZANTO_BUILD_BENCH=$extras >/dev/null
cmake --build "$dir" -j"$(nproc)"
