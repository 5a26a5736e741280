#!/bin/sh
# Prints the Debian changelog entry of one package version: the commits since the tag before
# this commit (at most 20, newest first), dated with the last commit's time.
#   changelog.sh SOURCE_DIR PACKAGE VERSION
set -eu
src=$1 package=$2 version=$3
echo "$package ($version) stable; urgency=medium"
echo
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  range=HEAD
  # The last tag before this commit (on a tagged commit: the tag before it).
  if last=$(git -C "$src" describe --tags --abbrev=0 --match '[v0-9]*' HEAD^ 2>/dev/null); then
    range="$last..HEAD"
  fi
  git -C "$src" log --no-merges -n 20 --format='%h %s' "$range" |
    while IFS= read -r line; do
      printf '%s\n' "$line" | fold -s -w 74 | sed 's/ *$//; 1s/^/  * /; 1!s/^/    /'
    done
  date=$(git -C "$src" log -1 --format=%cD)
else
  echo "  * Built outside a git clone."
  date=$(date -R)
fi
echo
echo " -- Zanto TI <ti@zanto.com.br>  $date"
