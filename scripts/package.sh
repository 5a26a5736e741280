#!/usr/bin/env bash
# Builds the station's Debian packages with CPack from a product build and checks them with
# lintian (any warning fails; intended ones are overridden in packaging/lintian-overrides, each
# with its reason):
#   package.sh [BUILD_DIR]      default build-package/; the .deb files are left there
# zanto-checkpoint (library, host program, db/ scripts, settings template) and
# zanto-checkpoint-tools (reader, label-printer and platform stand-ins). The version comes from
# git (packaging/version.sh): the configure step runs every time so that it follows the commit.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-package}

"$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTO_SANITIZE=OFF \
  -DZANTO_BUILD_TESTS=OFF -DZANTO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
rm -f "$BUILD"/*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)

status=0
for deb in "$BUILD"/zanto-checkpoint_*.deb "$BUILD"/zanto-checkpoint-tools_*.deb; do
  [ -f "$deb" ] || { echo "package: $deb was not built" >&2; exit 1; }
  echo "package: $deb"
  # Warnings and errors fail the build.
  if ! lintian --fail-on warning "$deb"; then
    status=1
  fi
done
exit $status
