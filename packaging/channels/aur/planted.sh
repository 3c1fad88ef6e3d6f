#!/usr/bin/env bash
# After CI plants a fault into DIR's FILE: the .SRCINFO that the release
# would write of a planted PKGBUILD, as makepkg, which refuses root, writes
# it as nobody.
# usage: planted.sh DIR FILE
set -u
dir=$1 file=$2
[ "$file" = PKGBUILD ] || exit 0
srcinfo=$(mktemp)
trap 'rm -f "$srcinfo"' EXIT
chown -R nobody "$dir"
(cd "$dir" && setpriv --reuid nobody --regid nogroup --clear-groups env HOME="$dir" \
  makepkg --printsrcinfo >"$srcinfo" 2>/dev/null) && cp "$srcinfo" "$dir/SRCINFO"
exit 0
