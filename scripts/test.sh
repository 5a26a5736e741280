#!/usr/bin/env bash
# Installs what the tests need, builds with sanitizers, starts a private throwaway PostgreSQL
# server loaded with the host database, runs every test through CTest and stops everything it
# started, also on failure. Exits non-zero when any test fails.
#
# --quick runs only the unit and database lanes (CTest labels, see tests/CMakeLists.txt): no
# screen, no station processes, no packages, no fuzzing. CI runs the whole suite.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
LANES='^(unit|database|screen|stations|package)$'
QUICK=0
for arg in "$@"; do
  case $arg in
    --quick) QUICK=1 ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
  esac
done
if [ $QUICK = 1 ]; then
  export ZANTO_PACKAGE_TEST=0 ZANTO_FUZZ_SECONDS=0
fi
. "$ROOT/scripts/pg-lib.sh"

"$ROOT/scripts/install-deps.sh"
# The folders of src/ keep to their floors (docs/layers.md).
"$ROOT/scripts/check-layers.sh"
BUILD=${ZANTO_TEST_BUILD_DIR:-$ROOT/build-test}
"$ROOT/scripts/build.sh" --sanitize "$BUILD"
# The station's Debian packages, for the test that installs them (ZANTO_PACKAGE_TEST=0 skips
# building them; that test is then skipped).
if [ "${ZANTO_PACKAGE_TEST:-1}" != 0 ]; then
  "$ROOT/scripts/package.sh" "${ZANTO_PACKAGE_BUILD_DIR:-$ROOT/build-package}"
  export ZANTO_TEST_PACKAGE_DIR=${ZANTO_PACKAGE_BUILD_DIR:-$ROOT/build-package}
fi

WORK=$(mktemp -d /tmp/zanto-test.XXXXXX)
cleanup() {
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

start_private_server "$WORK" "-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
export ZANTO_ROLE_PASSWORD=$(random_secret)
export LOGIN_NAME=zanto_test LOGIN_PASSWORD=$(random_secret)
load_host_database zanto_template
# The line panel's read-only login (cluster-wide, so it reaches every copy of the template).
export ZANTO_TEST_PANEL_LOGIN=zanto_test_painel ZANTO_TEST_PANEL_PASSWORD=$(random_secret)
LOGIN_NAME=$ZANTO_TEST_PANEL_LOGIN LOGIN_PASSWORD=$ZANTO_TEST_PANEL_PASSWORD \
  psql -q -v ON_ERROR_STOP=1 -d zanto_template -f "$ROOT/db/create-panel-login.sql" >/dev/null
# Tests that need the traceability platform configure it against their own stand-in.
psql -q -v ON_ERROR_STOP=1 -d zanto_template -c "DELETE FROM zanto_mat.integracao_api" >/dev/null

# The tests read these; the installation settings file of this machine is not used.
: >"$WORK/settings.ini"
export ZANTO_SETTINGS=$WORK/settings.ini
export ZANTO_TEST_PGHOST=$WORK ZANTO_TEST_PGPORT=5432 ZANTO_TEST_ADMIN_PASSWORD=$PGPASSWORD
export ZANTO_TEST_LOGIN=$LOGIN_NAME ZANTO_TEST_LOGIN_PASSWORD=$LOGIN_PASSWORD
export ZANTO_TEST_TEMPLATE=zanto_template
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every test belongs to one lane; one without would be left out of every lane's run.
unlaned=$(ctest --test-dir "$BUILD" -N -LE "$LANES" | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$unlaned" ]; then
  echo "Tests without a lane label (tests/CMakeLists.txt):" >&2
  echo "$unlaned" >&2
  exit 1
fi

# ZANTO_CTEST_ARGS narrows the run while developing, e.g. "-R Devices".
lane_args=()
[ $QUICK = 1 ] && lane_args=(-L '^(unit|database)$')
ctest --test-dir "$BUILD" --output-on-failure -j2 "${lane_args[@]}" ${ZANTO_CTEST_ARGS:-}

# Each fuzz target for a few seconds from its seed corpus (a separate clang build in
# build-fuzz/); ZANTO_FUZZ_SECONDS=0 skips it while developing.
if [ "${ZANTO_FUZZ_SECONDS:-3}" != 0 ]; then
  "$ROOT/scripts/fuzz.sh" "${ZANTO_FUZZ_SECONDS:-3}"
fi
