#!/usr/bin/env bash
# Renders the checkpoint screen, offscreen, on a throwaway demo database, to a PNG file, and
# the two search dialogs on demo queries beside it (search-dialog.png, search-report-dialog.png):
#   screenshot.sh [OUT.png]     (default docs/checkpoint-screen.png)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/pg-lib.sh"
OUT=${1:-$ROOT/docs/checkpoint-screen.png}

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" --product "$ROOT/build" >/dev/null

WORK=$(mktemp -d /tmp/zanto-shot.XXXXXX)
cleanup() {
  pg_stop "$WORK/data" immediate
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
start_private_server "$WORK" "-c fsync=off"
export ZANTO_ROLE_PASSWORD=$(random_secret) LOGIN_NAME=zanto_shot LOGIN_PASSWORD=$(random_secret)
load_host_database zanto_shot

: >"$WORK/settings.ini"
export ZANTO_SETTINGS=$WORK/settings.ini ClientName=DEMO-STATION QT_QPA_PLATFORM=offscreen
# No reader is opened for the picture.
psql -q -d zanto_shot -c "UPDATE zanto_pcp.parametro_balanca SET terminal_sem_porta_serial = 1"
export ZANTO_SCREENSHOT_CONNECTION=$'SERVER NAME='"$WORK:5432/zanto_shot"$'\r\nUSER NAME='"$LOGIN_NAME"$'\r\nPASSWORD='"$LOGIN_PASSWORD"$'\r\nDEFAULT COMPANY=1'
mkdir -p "$(dirname "$OUT")"
"$ROOT/build/bin/zanto-screenshot" "$OUT" 105350001001084 C900001
echo "screenshot: $OUT"
for dialog in search search-report; do
  "$ROOT/build/bin/zanto-screenshot" --$dialog "$(dirname "$OUT")/$dialog-dialog.png"
  echo "screenshot: $(dirname "$OUT")/$dialog-dialog.png"
done
