#!/bin/sh
# Prints the packages' version, taken from the source so that a package built from a later commit
# is an upgrade for apt:
#   a tag vX.Y.Z (or X.Y.Z) on the commit        X.Y.Z
#   N commits after such a tag                    X.Y.Z+N.gHASH
#   no tag                                        1.0.0+gitYYYYMMDDHHMMSS.HASH (commit time, UTC)
# The untagged form sorts above 1.0.0, the fixed version of the first packages. Uncommitted
# changes add ".dirty"; outside a git clone the version is 1.0.0+unknown.
#   version.sh SOURCE_DIR
set -eu
src=${1:-.}
if ! git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  echo "1.0.0+unknown"
  exit 0
fi
dirty=
[ -z "$(git -C "$src" status --porcelain --untracked-files=no 2>/dev/null)" ] || dirty=.dirty
if described=$(git -C "$src" describe --tags --long --match '[v0-9]*' 2>/dev/null); then
  # TAG-N-gHASH
  hash=${described##*-g}
  rest=${described%-g*}
  count=${rest##*-}
  tag=${rest%-*}
  tag=${tag#v}
  if [ "$count" = 0 ]; then
    echo "$tag${dirty:++0$dirty}"
  else
    echo "$tag+$count.g$hash$dirty"
  fi
else
  stamp=$(TZ=UTC git -C "$src" log -1 --format=%cd --date=format-local:%Y%m%d%H%M%S)
  hash=$(git -C "$src" rev-parse --short=7 HEAD)
  echo "1.0.0+git$stamp.$hash$dirty"
fi
