#!/usr/bin/env bash
# Checks the PKGBUILD as the AUR's users build it: makepkg, as an ordinary
# user, builds, tests and packages it from the source archive of DIR placed
# beside it, whose sha256 it checks; --nodeps, as Debian's tools are not
# pacman's packages. The package must hold the program, the manual page and
# the licence, and the PKGBUILD's source must be BASE and the archive.
# usage: check_aur.sh MAKEPKG DIR BASE VERSION
set -u
makepkg=$1 dir=$2 base=${3%/}/ version=$4
archive=duplicates_simple-$version.tar.gz
fail=0
bad() {
  echo "PKGBUILD: $*"
  fail=1
}
if ! grep -qxF "source=(\"$base$archive\")" "$dir/PKGBUILD"; then
  bad "its source is not $base$archive"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir/PKGBUILD" "$dir/$archive" "$work/"
# makepkg refuses root: there it runs as nobody.
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown -R nobody "$work"
  chmod 755 "$work"
  as_user=(setpriv --reuid nobody --regid nogroup --clear-groups env HOME="$work")
fi
if ! (cd "$work" && "${as_user[@]}" "$makepkg" --nodeps --noconfirm --cleanbuild >"$work/makepkg.log" 2>&1); then
  tail -n 40 "$work/makepkg.log"
  bad "makepkg failed"
else
  package=$(ls "$work"/duplicates_simple-"$version"-1-*.pkg.tar.*)
  listed=$(bsdtar -tf "$package")
  for file in usr/bin/duplicates_simple usr/share/man/man1/duplicates_simple.1.gz \
    usr/share/licenses/duplicates_simple/LICENSE; do
    grep -qxF "$file" <<<"$listed" || bad "$(basename "$package") holds no $file"
  done
fi
[ "$fail" -eq 0 ] && echo "PKGBUILD: built, tested and packaged by makepkg from $archive"
exit "$fail"
