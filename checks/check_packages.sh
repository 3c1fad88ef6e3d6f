#!/usr/bin/env bash
# Makes the packages with CPack and checks their names and what they hold,
# without installing any of them.
# usage: check_packages.sh CMAKE CPACK BUILD_DIR OUT_DIR CONFIG VERSION BINARY_NAME READELF STATIC FILE...
# FILE is the name of a package that cpack must make, and nothing else.
# READELF reads the Linux programs, and is - elsewhere; STATIC is yes where
# the .tar.gz must carry the self-contained program.
set -u
cmake=$1 cpack=$2 build=$3 out=$4 config=$5 version=$6 bin=$7 readelf=$8 static=$9
shift 9

rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" --config "$build/CPackConfig.cmake" -C "$config" -B "$out" >"$out.log" 2>&1; then
  cat "$out.log"
  exit 1
fi

fail=0
made=$(cd "$out" && find . -maxdepth 1 -type f \( -name '*.tar.gz' -o -name '*.zip' -o -name '*.msi' -o -name '*.deb' -o -name '*.rpm' \) |
  sed 's|^\./||' | sort)
want=$(printf '%s\n' "$@" | sort)
if [ "$made" != "$want" ]; then
  echo "cpack made: $(tr '\n' ' ' <<<"$made")"
  echo "want:       $(tr '\n' ' ' <<<"$want")"
  fail=1
fi
# Every entry root's, every directory 0755 and every file 0644 or 0755,
# whoever packed it and under whatever umask; the listing is libarchive's
# (mode, links, owner, group, size, date, name), with ids where a zip
# holds no names.
entries_sound() {
  local odd
  if [ -z "$1" ]; then
    echo "$(basename "$pkg") lists no entry"
    fail=1
  fi
  odd=$(awk '!(($3 == "root" || $3 == "0") && ($4 == "root" || $4 == "0")) ||
    !($1 == "drwxr-xr-x" || $1 == "-rw-r--r--" || $1 == "-rwxr-xr-x")' <<<"$1")
  if [ -n "$odd" ]; then
    echo "$(basename "$pkg") has entries of another owner or mode:"
    echo "$odd"
    fail=1
  fi
}
holds() {
  if ! grep -qE "$2" <<<"$contents"; then
    echo "$(basename "$pkg") lacks $1"
    fail=1
  fi
}
for file in "$@"; do
  pkg=$out/$file
  case $file in
    *.tar.gz) gen=TGZ ;;
    *.zip) gen=ZIP ;;
    *.msi) gen=MSI ;;
    *.deb) gen=DEB ;;
    *.rpm) gen=RPM ;;
    *) echo "no check for a package named $file"; fail=1; continue ;;
  esac
  [ -f "$pkg" ] || continue
  if [ "$gen" = MSI ]; then
    # msiinfo writes the tables as .idt files, with CRLF line ends.
    table() { msiinfo export "$pkg" "$1" | tr -d '\r'; }
    contents=$(table File | cut -f 3) || { fail=1; continue; }
    for name in "$bin" README.md LICENSE; do
      holds "$name" "^$name\$"
    done
    contents=$(table Property)
    holds "ProductVersion $version" "^ProductVersion[[:space:]]$version\$"
    contents=$(table Environment)
    holds "its folder on the system PATH" '=-\*PATH[[:space:]]\[~\];\[INSTALLDIR\]'
  elif [ "$gen" = RPM ]; then
    # rpm takes a package's path for a pattern, and drops a quote from it:
    # it is given the package's own name, in its directory.
    rpmq() { (cd "$out" && rpm -qp "$@" "./$file"); }
    # rpm's listing in libarchive's columns, the package's own
    # directories only, and the description its own.
    entries_sound "$(rpmq --qf '[%{FILEMODES:perms} 1 %{FILEUSERNAME} %{FILEGROUPNAME} %{FILENAMES}\n]')"
    contents=$(rpmq -l)
    holds "/usr/bin/$bin" "^/usr/bin/$bin\$"
    holds "the manual page" "^/usr/share/man/man1/$bin\\.1\\.gz\$"
    for doc in README.md LICENSE; do
      holds "$doc" "^/usr/share/doc/[^/]+/$doc\$"
    done
    owned=$(rpmq --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' | sed -n 's/^d[^ ]* //p')
    if [ "$(grep -cvE '^/usr/share/doc/[^/]+$' <<<"$owned")" != 0 ]; then
      echo "$(basename "$pkg") owns system directories: $(tr '\n' ' ' <<<"$owned")"
      fail=1
    fi
    # The licence that its own LICENSE's first line names ("MIT License").
    rm -rf "$out/rpm-files"
    mkdir "$out/rpm-files"
    (cd "$out/rpm-files" && rpm2cpio "../$file" >payload.cpio && "$cmake" -E tar xf payload.cpio) || { fail=1; continue; }
    licence=$(head -n 1 "$out"/rpm-files/usr/share/doc/*/LICENSE)
    for field in "License:${licence% License}" Version:$version; do
      if [ "$(rpmq --qf "%{${field%%:*}}")" != "${field#*:}" ]; then
        echo "$(basename "$pkg"): its ${field%%:*} is not ${field#*:}"
        fail=1
      fi
    done
    if ! rpmq --qf '%{DESCRIPTION}' | grep -q "^$bin counts"; then
      echo "$(basename "$pkg"): not the package's own description"
      fail=1
    fi
    # Named as the .deb is, and found by the program's name too; the
    # project's page, its own changelog, the licence marked as one, and
    # not relocatable.
    rpm_is() {
      [ "$1" = "$2" ] || { echo "$(basename "$pkg"): $3 is \"$1\", not $2"; fail=1; }
    }
    rpm_is "$(rpmq --qf '%{NAME}')" "${bin//_/-}" "its name"
    rpm_is "$(rpmq --provides | grep -c "^$bin = $version-")" 1 "the count of its Provides: $bin"
    rpm_is "$(rpmq --qf '%{URL}' | grep -cE '^https://[^/]+/')" 1 "the count of its https:// URLs"
    rpm_is "$(rpmq --qf '%{PREFIXES}')" "(none)" "its relocation prefix"
    top=$(rpmq --changelog | head -n 1)
    rpm_is "${top#* - }" "$version-$(rpmq --qf '%{RELEASE}')" "its changelog's top version"
    rpm_is "$(grep -cF " $(rpmq --qf '%{PACKAGER}') - " <<<"$top")" 1 "the count of its packager in the changelog's top entry"
    rpm_is "$(rpmq --qf '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' | grep -cE '^[a-z]*l[a-z]* /usr/share/doc/[^/]+/LICENSE$')" 1 \
      "the count of its files marked as %license"
  elif [ "$gen" = DEB ]; then
    contents=$(dpkg-deb -c "$pkg" | awk '{print $NF}') || { fail=1; continue; }
    name=$(dpkg-deb -f "$pkg" Package)_$(dpkg-deb -f "$pkg" Version)_$(dpkg-deb -f "$pkg" Architecture).deb
    if [ "$(basename "$pkg")" != "$name" ] || [ "$(dpkg-deb -f "$pkg" Version)" != "$version" ]; then
      echo "$(basename "$pkg") is not named $name for version $version"
      fail=1
    fi
    dpkg-deb --fsys-tarfile "$pkg" >"$out/data.tar"
    entries_sound "$("$cmake" -E tar tvf "$out/data.tar")"
    # On the C library of the highest version whose symbols the program
    # uses, and on no later one.
    program=$out/deb-program
    dpkg-deb --fsys-tarfile "$pkg" | tar -xOf - "./usr/bin/$bin" >"$program"
    needed=$("$readelf" -VW "$program" | grep -oE 'Name: GLIBC_[0-9.]+' | sed 's/.*GLIBC_//' | sort -V | tail -n 1)
    libc=$(dpkg-deb -f "$pkg" Depends | grep -oE '(^|, )libc6[^,]*' | sed 's/^, //')
    if [ "$libc" != "libc6 (>= $needed)" ]; then
      echo "$(basename "$pkg") depends on \"$libc\", not libc6 (>= $needed), the highest GLIBC_ version its program uses"
      fail=1
    fi
    # A cross compiler's own packages are not on the system the .deb is for.
    if dpkg-deb -f "$pkg" Depends | grep -qE -- '-cross\b'; then
      echo "$(basename "$pkg") depends on a cross compiler's package: $(dpkg-deb -f "$pkg" Depends)"
      fail=1
    fi
    # The changelog's top entry and the manual page are of this version,
    # and the changelog names the package's maintainer.
    package=$(dpkg-deb -f "$pkg" Package)
    unpacked() { dpkg-deb --fsys-tarfile "$pkg" | tar -xOf - "$1" | gzip -dc; }
    top=$(unpacked "./usr/share/doc/$package/changelog.gz" | head -n 1)
    if [[ $top != "$package ($version) "* ]]; then
      echo "$(basename "$pkg"): its changelog starts \"$top\", not with version $version"
      fail=1
    fi
    trailer=$(unpacked "./usr/share/doc/$package/changelog.gz" | grep -m 1 '^ -- ')
    maintainer=$(dpkg-deb -f "$pkg" Maintainer)
    if [[ $trailer != " -- $maintainer  "* ]]; then
      echo "$(basename "$pkg"): its changelog's top entry is signed \"$trailer\", not by $maintainer"
      fail=1
    fi
    title=$(unpacked "./usr/share/man/man1/$bin.1.gz" | head -n 1)
    if [[ $title != *" \"$bin $version\" "* ]]; then
      echo "$(basename "$pkg"): its manual page names no version $version: $title"
      fail=1
    fi
    holds "usr/bin/$bin" "^\./usr/bin/$bin\$"
    holds "the manual page" "^\\./usr/share/man/man1/$bin\\.1\\.gz\$"
    for doc in README.md LICENSE copyright changelog.gz; do
      holds "$doc under the package's name" "^\./usr/share/doc/$(dpkg-deb -f "$pkg" Package)/$doc\$"
    done
  else
    contents=$("$cmake" -E tar tf "$pkg") || { fail=1; continue; }
    entries_sound "$("$cmake" -E tar tvf "$pkg")"
    holds "bin/$bin" "^[^/]+/bin/$bin\$"
    if [ "$gen" = ZIP ]; then
      docs='^[^/]+/'
    else
      docs='^[^/]+/share/doc/[^/]+/'
      holds "the manual page" "^[^/]+/share/man/man1/$bin\\.1\\.gz\$"
    fi
    holds "the README" "${docs}README\.md\$"
    holds "the licence" "${docs}LICENSE\$"
    if [ "$gen" = TGZ ] && [ "$static" = yes ]; then
      rm -rf "$out/unpacked"
      mkdir "$out/unpacked"
      (cd "$out/unpacked" && "$cmake" -E tar xf "$pkg") || { fail=1; continue; }
      program=$(ls "$out"/unpacked/*/bin/"$bin")
      needs=$({ "$readelf" -lW "$program" && "$readelf" -dW "$program"; } |
        grep -E 'Requesting program interpreter|\(NEEDED\)' | sed 's/^[[:space:]]*//')
      if [ -n "$needs" ]; then
        echo "$(basename "$pkg"): bin/$bin is not self-contained:"
        echo "$needs"
        fail=1
      fi
    fi
  fi
  [ "$fail" -eq 0 ] && echo "$(basename "$pkg"): ok"
done
exit "$fail"
