#!/usr/bin/env bash
# The host program loads the library, calls DBSyncXE and reports a failure with the library's
# error text on stderr and exit code 1.
set -uo pipefail
host=$1
server="$ZANTO_TEST_PGHOST:$ZANTO_TEST_PGPORT/$ZANTO_TEST_TEMPLATE"
passed=0 failed=0
check() {  # check NAME EXPECTED_STATUS EXPECTED_TEXT COMMAND...
  local name=$1 status=$2 text=$3; shift 3
  local out rc
  out=$("$@" 2>&1); rc=$?
  if [ "$rc" = "$status" ] && grep -qF -- "$text" <<<"$out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); echo "FAILED $name: exit $rc, output: $out"
  fi
}
check "wrong password" 1 "DBSyncXE failed: " \
  env ZANTO_DB_PASSWORD=wrong "$host" --server "$server" --user "$ZANTO_TEST_LOGIN" --company 1
check "wrong password text" 1 "password authentication failed" \
  env ZANTO_DB_PASSWORD=wrong "$host" --server "$server" --user "$ZANTO_TEST_LOGIN" --company 1
check "no server" 2 "Usage:" "$host" --user x
check "missing library" 1 "cannot load" \
  env ZANTO_DB_PASSWORD=x "$host" --server "$server" --user x --library /nonexistent.so
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
