#!/usr/bin/env bash
# scripts/check-layers.sh passes the tree as it is and fails, naming the line, on each kind of
# offending include planted in a copy of src/.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CHECK=$ROOT/scripts/check-layers.sh
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

if ! out=$("$CHECK" "$ROOT/src" 2>&1); then
  echo "FAIL: the tree as it is was refused:"
  echo "$out"
  failures=$((failures + 1))
fi

# case name | file to plant in | line planted | text expected in the report
cases=(
  "include upward|state/CheckpointView.h|#include \"checkpoint/CheckpointController.h\"|state/ includes checkpoint/"
  "include upward from a source file|system/Query.cpp|  #  include \"data/Helpers.h\"|system/ includes data/"
  "include of the same floor|labels/EtiquetaZPL.h|#include \"traceability/TFMXUtils.h\"|labels/ includes traceability/"
  "the label engines under the screen's state|labels/CargaGRF.cpp|#include \"state/CheckpointState.h\"|labels/ includes state/"
  "the platform client under the screen's state|traceability/TCorrelacionamentoEcotrace.cpp|#include \"state/CheckpointState.h\"|traceability/ includes state/"
  "include of an unknown folder|data/Helpers.h|#include \"extras/Util.h\"|includes extras/, a folder with no floor"
  "Qt widget in the dialogue rules|checkpoint/FilaLeituras.h|#include <QLabel>|Qt widget header QLabel"
  "Qt widget by module path in the registration|registration/PassosDialogo.h|#include <QtWidgets/QDialog>|Qt widget header QDialog"
  "Qt widget in the data context|data/Helpers.cpp|#include <QMessageBox>|data/ holds no widget but includes the Qt widget header QMessageBox"
  "Qt widget among the label engines|labels/EtiquetaZPL.cpp|#include <QDialog>|labels/ holds no widget but includes the Qt widget header QDialog"
  "Qt widget in the platform client|traceability/TFMXUtils.h|#include <QtWidgets/QWidget>|traceability/ holds no widget but includes the Qt widget header QWidget"
  "Qt widget among the reader ports|devices/LeitoresSerie.cpp|#include <QMessageBox>|devices/ holds no widget but includes the Qt widget header QMessageBox"
  "Qt widget in the bottom floor|system/Query.h|#include <QtWidgets/QApplication>|system/ holds no widget but includes the Qt widget header QApplication"
  "Qt widget in the station check|station/VerificacaoEstacao.cpp|#include <QApplication>|station/ holds no widget but includes the Qt widget header QApplication"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$c"
  rm -rf "$WORK/src" && cp -r "$ROOT/src" "$WORK/src"
  printf '%s\n' "$line" >>"$WORK/src/$file"
  out=$("$CHECK" "$WORK/src" 2>&1)
  status=$?
  if [ "$status" != 1 ] || ! grep -qF "$file:" <<<"$out" || ! grep -qF "$expected" <<<"$out"; then
    echo "FAIL: $name: exit $status, report:"
    echo "$out"
    failures=$((failures + 1))
  fi
done

# A folder without a floor is refused even with no include.
rm -rf "$WORK/src" && cp -r "$ROOT/src" "$WORK/src"
mkdir "$WORK/src/extras" && printf 'int x;\n' >"$WORK/src/extras/Util.h"
out=$("$CHECK" "$WORK/src" 2>&1)
if [ $? != 1 ] || ! grep -qF "src/extras: folder has no floor" <<<"$out"; then
  echo "FAIL: new folder without a floor: $out"
  failures=$((failures + 1))
fi

# A new folder, once given a floor, includes no widget either.
rm -rf "$WORK/src" && cp -r "$ROOT/src" "$WORK/src"
mkdir "$WORK/src/extras" && printf '#include <QLabel>\n' >"$WORK/src/extras/Util.h"
sed 's/^  "station"$/  "station extras"/' "$CHECK" >"$WORK/check-layers.sh"
out=$(bash "$WORK/check-layers.sh" "$WORK/src" 2>&1)
if [ $? != 1 ] || ! grep -qF "extras/Util.h:1: extras/ holds no widget" <<<"$out"; then
  echo "FAIL: widget in a new folder: $out"
  failures=$((failures + 1))
fi

# Qt headers that are not widgets stay allowed in the rules.
rm -rf "$WORK/src" && cp -r "$ROOT/src" "$WORK/src"
printf '#include <QString>\n' >>"$WORK/src/checkpoint/FilaLeituras.h"
if ! out=$("$CHECK" "$WORK/src" 2>&1); then
  echo "FAIL: QString in the rules was refused: $out"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "check-layers: every case as expected"
exit $((failures > 0))
