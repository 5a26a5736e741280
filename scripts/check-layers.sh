#!/usr/bin/env bash
# Checks that the folders of src/ keep to their floors: a file includes headers of its own
# folder or of folders on lower floors, never of a folder on its own floor or above. Only the
# folders of WIDGETS include Qt widget headers.
# Prints every offending include and exits 1 when there is one.
#   check-layers.sh [SRC_DIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SRC=${1:-$ROOT/src}

# Floors from the bottom up; folders on one floor do not include each other.
FLOORS=(
  "system"
  "data"
  "devices dialogs"
  "labels traceability"
  "state"
  "registration"
  "checkpoint"
  "screen"
  "host"
  "station"
)
# The folders that may include Qt widget headers: the screen and the dialogs, which hold the
# widgets, and the host, which owns the application's life cycle and shows the error box. Every
# other folder, a new one too, includes none.
WIDGETS="dialogs screen host"

declare -A floor
for i in "${!FLOORS[@]}"; do
  for folder in ${FLOORS[$i]}; do floor[$folder]=$i; done
done

# Qt widget headers are the names of the Widgets module's include folder.
widgets_dir=$(pkg-config --variable=includedir Qt6Widgets 2>/dev/null || true)/QtWidgets
if [ ! -d "$widgets_dir" ]; then
  echo "check-layers: Qt6 Widgets headers not found (pkg-config Qt6Widgets)" >&2
  exit 2
fi

status=0
for dir in "$SRC"/*/; do
  folder=$(basename "$dir")
  if [ -z "${floor[$folder]+set}" ]; then
    echo "src/$folder: folder has no floor; add it to FLOORS in scripts/check-layers.sh"
    status=1
    continue
  fi
  while IFS=: read -r file line target; do
    if [ -z "${floor[$target]+set}" ]; then
      echo "${file#"$SRC"/}:$line: includes $target/, a folder with no floor"
      status=1
    elif [ "$target" != "$folder" ] && [ "${floor[$target]}" -ge "${floor[$folder]}" ]; then
      echo "${file#"$SRC"/}:$line: $folder/ includes $target/, which is not on a lower floor"
      status=1
    fi
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$dir" |
    sed -E 's/^([^:]+):([0-9]+):.*"([A-Za-z0-9_]+)\/$/\1:\2:\3/')
  case " $WIDGETS " in *" $folder "*) continue ;; esac
  while IFS=: read -r file line header; do
    if [ -e "$widgets_dir/$header" ]; then
      echo "${file#"$SRC"/}:$line: $folder/ holds no widget but includes the Qt widget header $header"
      status=1
    fi
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets/)?[A-Za-z0-9_]+>' "$dir" |
    sed -E 's/^([^:]+):([0-9]+):.*<(QtWidgets\/)?([A-Za-z0-9_]+)>$/\1:\2:\4/')
done

if [ "$status" = 0 ]; then
  echo "check-layers: every include of src/ runs to its own folder or down"
fi
exit "$status"
