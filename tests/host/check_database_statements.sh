#!/usr/bin/env bash
# The library's main statements in their PostgreSQL form, run by db/tests/statements.sql as the
# login role on a fresh copy of the demo database, give the results the screen relies on.
set -euo pipefail
sql=$1
db="zt_statements_$$"
admin() { PGPASSWORD=$ZANTO_TEST_ADMIN_PASSWORD psql -X -q -v ON_ERROR_STOP=1 \
  -h "$ZANTO_TEST_PGHOST" -p "$ZANTO_TEST_PGPORT" -U postgres -d postgres -c "$1"; }
admin "CREATE DATABASE $db TEMPLATE $ZANTO_TEST_TEMPLATE"
trap 'admin "DROP DATABASE IF EXISTS $db WITH (FORCE)"' EXIT
PGPASSWORD=$ZANTO_TEST_LOGIN_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h "$ZANTO_TEST_PGHOST" \
  -p "$ZANTO_TEST_PGPORT" -U "$ZANTO_TEST_LOGIN" -d "$db" -f "$sql"
echo "1 passed, 0 failed"
