#!/usr/bin/env bash
# Checks the .rpm as its users' systems take it: rpmlint, with CONFIG's
# settings, reports no error and no warning that CONFIG does not name with
# its reason (the missing signature, which the release adds); installed
# with rpm into an empty root, the program there prints the sentence,
# self-contained where STATIC is yes, and then requiring nothing; rpm -e
# then leaves no file.
# usage: check_rpm.sh RPMLINT RPM READELF STATIC CONFIG PACKAGE [EMULATOR...]
set -u
rpmlint=$1 rpm=$2 readelf=$3 static=$4 config=$5 pkg=$6
shift 6
# rpm takes a package's path for a pattern, and drops a quote from it: it
# is given the package's own name, in its directory.
cd "$(dirname "$pkg")" || exit 1
pkg=./$(basename "$pkg")

fail=0
bad() {
  echo "$(basename "$pkg"): $*"
  fail=1
}
report=$("$rpmlint" -c "$config" "$pkg" 2>&1)
if grep -qE ': [EW]: ' <<<"$report" || ! grep -qE '^ *1 packages and 0 specfiles checked' <<<"$report"; then
  echo "$report"
  bad "rpmlint reports an error or warning that $(basename "$config") does not name"
fi

# Its licence among those that CONFIG calls valid, whatever rpmlint's own
# list holds.
licence=$("$rpm" -qp --qf '%{LICENSE}' "$pkg" 2>/dev/null)
grep -qE "^ValidLicenses = \[(.*, )?\"$licence\"(, .*)?\]\$" "$config" ||
  bad "its licence, $licence, is not among the ValidLicenses of $(basename "$config")"

# A self-contained program requires nothing but rpm's own features.
if [ "$static" = yes ]; then
  needs=$("$rpm" -qp --requires "$pkg" 2>/dev/null | grep -v '^rpmlib(')
  [ -z "$needs" ] || bad "its self-contained program requires $(tr '\n' ' ' <<<"$needs")"
fi

# In the root's own database, as a system keeps it. rpm changes its root
# and sets the files' owners, which any user may do in a user namespace of
# its own; Debian's rpm warns on standard error that it is not Debian's
# package manager.
as_root=(unshare -r)
root=$(mktemp -d)
trap 'rm -rf "$root" "$root.log"' EXIT
in_root() {
  "${as_root[@]}" "$rpm" --root "$root" --dbpath /var/lib/rpm "$@" 2>"$root.log" ||
    { cat "$root.log"; bad "rpm $1 failed"; }
}
in_root --initdb
in_root -i --nodeps --ignorearch "$pkg"
program=$root$("$rpm" -qpl "$pkg" 2>/dev/null | grep -m 1 '^/usr/bin/')
out=$("$@" "$program" </dev/null; echo "x$?")
if [ "$out" != "3 duplicates found.x0" ]; then
  bad "installed, the program printed \"${out%x*}\" with status ${out##*x}"
fi
if [ "$static" = yes ] && "$readelf" -lW "$program" | grep -q 'Requesting program interpreter'; then
  bad "its program is not self-contained"
fi
in_root -e "$(rpm -qp --qf '%{NAME}' "$pkg")"
left=$(cd "$root" && find . ! -type d ! -path './var/lib/rpm/*')
[ -z "$left" ] || bad "rpm -e left $left"

[ "$fail" -eq 0 ] && echo "$(basename "$pkg"): rpmlint finds nothing that its settings do not name; installed, ran, removed clean"
exit "$fail"
