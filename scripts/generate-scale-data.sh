#!/bin/sh
# Loads plant-scale data (db/generate.sql) into a database that has install.sql
# and demo.sql loaded.
#   scripts/generate-scale-data.sh DB [DIAS [REGISTROS [LOTES]]]
# Connection settings come from the usual PG* environment variables.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 DB [DIAS [REGISTROS [LOTES]]]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
exec psql -X -v ON_ERROR_STOP=1 -d "$1" \
    -v dias="${2:-1000000}" -v registros="${3:-500000}" -v lotes="${4:-2000}" \
    -f "$here/db/generate.sql"
