#!/usr/bin/env bash
# Scans codes at the demo station: each argument reaches the checkpoint screen as one packet of
# its barcode reader (through the reader simulator that scripts/run.sh starts).
#   scan.sh 105350001001084 C900001 S1 I2 R1 G1 900000
set -euo pipefail
SCANNER=${ZANTO_DEMO_STATE:-/var/lib/zanto-checkpoint}/scanner
if [ ! -p "$SCANNER" ]; then
  echo "scan: the demo is not running (no $SCANNER); start it with scripts/run.sh" >&2
  exit 1
fi
for code in "$@"; do
  printf '%s\n' "$code" >"$SCANNER"
  sleep 0.3
done
