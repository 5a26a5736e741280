#!/usr/bin/env bash
# Configures and builds the project.
#   build.sh [--sanitize] [BUILD_DIR]
# --sanitize builds with address and undefined-behaviour sanitizers (what the tests use).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
sanitize=OFF
type=RelWithDebInfo
if [ "${1:-}" = "--sanitize" ]; then sanitize=ON; type=Debug; shift; fi
dir=${1:-$ROOT/build}
cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=$type -DZANTO_SANITIZE=$sanitize >/dev/null
cmake --build "$dir" -j"$(nproc)"
