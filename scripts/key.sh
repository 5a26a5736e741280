#!/usr/bin/env bash
# Presses keys on the demo's checkpoint screen from another terminal, on the display that
# scripts/run.sh opened it on (a virtual display of xvfb-run too). Key names as xdotool takes
# them: F1..F12, Return, Escape, space, ctrl+F4, shift+ctrl+d, letters and digits.
#   key.sh F3 Return F10
set -euo pipefail
DISPLAY_ENV=${ZANTO_DEMO_STATE:-/var/lib/zanto-checkpoint}/display.env
if [ ! -f "$DISPLAY_ENV" ]; then
  echo "key: the demo is not running (no $DISPLAY_ENV); start it with scripts/run.sh" >&2
  exit 1
fi
. "$DISPLAY_ENV"
export DISPLAY XAUTHORITY
for key in "$@"; do
  xdotool key "$key"
  sleep 0.3
done
