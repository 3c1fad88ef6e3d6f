#!/usr/bin/env bash
# Checks the PKGBUILD and its .SRCINFO (the file SRCINFO) as the AUR takes
# them and its users build them. bash reads the PKGBUILD; it names its
# maintainer; .SRCINFO is what makepkg --printsrcinfo writes of it, and
# says what the PKGBUILD says
# (aurweb's update hook refuses a push without it, or with a name, version
# or release missing). makepkg, as an ordinary user, with Arch's default
# flags and options (makepkg.conf: _FORTIFY_SOURCE=3, _GLIBCXX_ASSERTIONS,
# LTO, debug), builds, tests and packages it from the source archive of DIR
# placed beside it, whose sha256 it checks, with no compiler warning and
# without lowering the FORTIFY level; --nodeps, as Debian's tools are not
# pacman's packages. The package, not its -debug one, holds the program,
# the manual page, the licence and the docs under
# /usr/share/doc/$pkgname, without Debian's own files; its depends are the
# Arch packages of the libraries that its program needs, as readelf reads
# them (namcap's rule). The PKGBUILD's source must be BASE and the archive.
# usage: MAKEPKG=PATH PROJECT_NAME=NAME PROJECT_PACKAGE=NAME check.sh DIR BASE VERSION
set -u
# shellcheck disable=SC2153 # MAKEPKG and the project's facts, from the environment
makepkg=${MAKEPKG:?MAKEPKG names no makepkg} name=${PROJECT_NAME:?PROJECT_NAME names no program} \
  package=${PROJECT_PACKAGE:?PROJECT_PACKAGE names no package} dir=$1 base=${2%/}/ version=$3
archive=$name-$version.tar.gz
pkgbuild=$dir/PKGBUILD
fail=0
bad() {
  echo "PKGBUILD: $*"
  fail=1
}
if ! grep -qxF "source=(\"$base$archive\")" "$pkgbuild"; then
  bad "its source is not $base$archive"
  exit 1
fi
bash -n "$pkgbuild" || bad "bash does not read it"
head -n 1 "$pkgbuild" | grep -qE '^# Maintainer: [^<>]+ <[^<>@ ]+@[^<> ]+>$' ||
  bad "its first line names no maintainer as \"# Maintainer: Name <address>\""

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$pkgbuild" "$dir/$archive" "$work/"
# makepkg refuses root: there it runs as nobody, its temporary files in
# the folder it owns, not in the caller's TMPDIR, which it may not write.
as_user=(env HOME="$work")
if [ "$(id -u)" = 0 ]; then
  chown -R nobody "$work"
  chmod 755 "$work"
  as_user=(setpriv --reuid nobody --regid nogroup --clear-groups env HOME="$work" TMPDIR="$work")
fi

# The .SRCINFO: makepkg's own, and field by field the PKGBUILD's.
if [ ! -f "$dir/SRCINFO" ]; then
  bad "no SRCINFO beside it, which the AUR refuses a push without"
elif ! srcinfo=$(cd "$work" && "${as_user[@]}" "$makepkg" --printsrcinfo 2>&1); then
  bad "makepkg --printsrcinfo failed: $srcinfo"
else
  [ "$srcinfo" = "$(cat "$dir/SRCINFO")" ] ||
    bad ".SRCINFO is not what makepkg --printsrcinfo writes: $(diff <(echo "$srcinfo") "$dir/SRCINFO" | head -n 5)"
  said=$(sed -n 's/^\t*\([a-z0-9]*\) = \(.*\)$/\1=\2/p' "$dir/SRCINFO" | sort)
  # shellcheck disable=SC2154 # pkgname and the rest, which the PKGBUILD sets
  wants=$(
    # shellcheck source=/dev/null # the PKGBUILD under test
    . "$pkgbuild"
    for field in pkgver pkgrel pkgdesc url; do echo "$field=${!field}"; done
    echo "pkgbase=$pkgname"
    echo "pkgname=$pkgname"
    for field in arch license depends makedepends source sha256sums; do
      declare -n values=$field
      for value in "${values[@]}"; do echo "$field=$value"; done
    done | sort
  )
  [ "$said" = "$(sort <<<"$wants")" ] ||
    bad ".SRCINFO says other than the PKGBUILD: $(diff <(sort <<<"$wants") <(echo "$said") | grep '^[<>]' | head -n 5)"
  for field in pkgbase pkgname pkgver pkgrel; do
    grep -q "^$field=." <<<"$said" || bad ".SRCINFO names no $field"
  done
  grep -qE '^pkgname=[a-z0-9@_+][a-z0-9@._+-]*$' <<<"$said" || bad "its pkgname is not a name that the AUR takes"
  while IFS= read -r line; do
    value=${line#*=}
    [ "${#value}" -le 255 ] || bad ".SRCINFO's ${line%%=*} is longer than the AUR's 255 characters"
  done < <(grep -E '^(pkgdesc|url)=' <<<"$said")
fi

# What the AUR refuses is not built.
if [ "$fail" -ne 0 ]; then
  exit 1
fi

# Arch's makepkg.conf (its clean-chroot builds': archlinux/devtools'
# config/makepkg/x86_64.conf), in Debian's: its flags, LTO and debug, which
# splits the debug information into a package of its own beside this one.
conf=$work/makepkg.conf
cat /etc/makepkg.conf - >"$conf" <<'EOF'
CFLAGS="-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions \
        -Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security \
        -fstack-clash-protection -fcf-protection \
        -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
CXXFLAGS="$CFLAGS -Wp,-D_GLIBCXX_ASSERTIONS"
LDFLAGS="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now \
         -Wl,-z,pack-relative-relocs"
LTOFLAGS="-flto=auto"
DEBUG_CFLAGS="-g"
DEBUG_CXXFLAGS="$DEBUG_CFLAGS"
OPTIONS=(strip docs !libtool !staticlibs emptydirs zipman purge debug lto)
EOF
log=$work/makepkg.log
if ! (cd "$work" && "${as_user[@]}" VERBOSE=1 "$makepkg" --config "$conf" --nodeps --noconfirm --cleanbuild >"$log" 2>&1); then
  tail -n 40 "$log"
  bad "makepkg failed"
else
  # The compile of the program's one source file, named apart from the project.
  compile=$(grep -E -- ' -c [^ ]*duplicates_simple\.cpp$' "$log" | head -n 1)
  for flag in -D_FORTIFY_SOURCE=3 -D_GLIBCXX_ASSERTIONS -flto=auto; do
    grep -qF -- "$flag" <<<"$compile" || bad "the program is compiled without Arch's $flag: $compile"
  done
  grep -qE -- '-D_FORTIFY_SOURCE=[0-2]\b' <<<"$compile" && bad "the program's build lowers Arch's _FORTIFY_SOURCE=3: $compile"
  warnings=$(grep -E ': warning: ' "$log")
  [ -z "$warnings" ] || bad "the build warns: $warnings"
  debug=$(ls "$work/$package-debug-$version"-1-*.pkg.tar.* 2>/dev/null)
  if [ -z "$debug" ] || ! bsdtar -tf "$debug" | grep -qxF "usr/lib/debug/usr/bin/$name.debug"; then
    bad "makepkg made no -debug package with the program's debug information, as Arch's debug option does"
  fi
  built=$(ls "$work/$package-$version"-1-*.pkg.tar.*)
  listed=$(bsdtar -tf "$built")
  for file in "usr/bin/$name" "usr/share/man/man1/$name.1.gz" \
    "usr/share/licenses/$package/LICENSE" "usr/share/doc/$package/README.md"; do
    grep -qxF "$file" <<<"$listed" || bad "$(basename "$built") holds no $file"
  done
  others=$(grep -E '^usr/share/doc/.' <<<"$listed" | grep -vxE "usr/share/doc/$package/(README\\.md|LICENSE)?")
  [ -z "$others" ] || bad "$(basename "$built") holds other docs than the README and licence under /usr/share/doc/\$pkgname: $others"
  # Each library that the program needs, by the Arch package that holds it.
  bsdtar -xOf "$built" "usr/bin/$name" >"$work/program"
  needs=$(readelf -dW "$work/program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' |
    sed -E 's/^lib(c|m)\.so\.6$/glibc/; s/^lib(stdc\+\+\.so\.6|gcc_s\.so\.1)$/gcc-libs/' | sort -u | tr '\n' ' ')
  depends=$(bsdtar -xOf "$built" .PKGINFO | sed -n 's/^depend = //p' | sort -u | tr '\n' ' ')
  if [ -z "$needs" ] || [ "$needs" != "$depends" ]; then
    bad "its depends are \"$depends\", but its program needs the libraries of \"$needs\""
  fi
fi
[ "$fail" -eq 0 ] && echo "PKGBUILD: its .SRCINFO makepkg's; built with Arch's flags, tested and packaged by makepkg from $archive"
exit "$fail"
