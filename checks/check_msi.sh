#!/usr/bin/env bash
# Installs the .msi under Wine's own Windows Installer, as an administrator
# would, and checks what a user then finds: the program run by name from a
# new console, the entry among installed programs, an upgrade in place by a
# copy with a raised version, a refused downgrade, and nothing left behind
# after the uninstall.
# usage: check_msi.sh WINE CPACK MSIINFO BUILD_DIR CONFIG MSI VERSION VENDOR PROGRAM_FILES WORK NAME
# NAME is the program's, which the package installs and lists. PROGRAM_FILES is the folder of C:\ the package installs into. WINEPREFIX
# names the prefix to install into, which the other tests share, its server
# running: the check leaves it as it found it, passed or failed. Wine's
# Windows Installer leaves the separator of a PATH entry it removes, and
# Wine's cmd then finds no program by name: the test puts the prefix's PATH
# back as it found it. msiexec returns when the installer is done, its
# registry in the server; a reading that fails fails the check, never
# passing for an empty one, and one that fails shows the last of Wine's
# errors and its processes' starts and ends.
set -u
wine=$1 cpack=$2 msiinfo=$3 build=$4 config=$5 msi=$6 version=$7 vendor=$8 program_files=$9 work=${10} name=${11}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
folder="$WINEPREFIX/drive_c/$program_files/$name"
fail=0
bad() {
  echo "$*"
  fail=1
}
# Installs or removes a package found in its own folder, logging to WORK.
msiexec() {
  (cd "$(dirname "$2")" && "$wine" msiexec "$1" "$(basename "$2")" /qn /l*v "$(basename "$2").$3.log")
}
# Reads a key of the registry, saying so and failing where Wine's reg does.
query() {
  local listing status
  listing=$(WINEDEBUG=err+all,+seh,+process "$wine" reg query "$@" 2>"$work/query.stderr")
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "reg query $* failed ($status): $listing$(tail -n 40 "$work/query.stderr")" >&2
    return 1
  fi
  tr -d '\r' <<<"$listing"
}
# The entries named NAME among installed programs, as
# "version publisher" lines, or with --keys their keys' names.
entries() {
  local listing
  listing=$(query "$uninstall_key" /s) || return 1
  awk -v keys="${1:-}" -v program="$name" '
    function show() { if (name == program) print keys ? key : version " " publisher }
    /^HKEY_/ { show(); key = $0; sub(/.*\\/, "", key); name = version = publisher = "" }
    $1 == "DisplayName" { name = $3 } $1 == "DisplayVersion" { version = $3 }
    $1 == "Publisher" { $1 = $2 = ""; sub(/^ +/, ""); publisher = $0 }
    END { show() }' <<<"$listing"
}
system_path() {
  local listing
  listing=$(query "$environment_key" /v PATH) || return 1
  sed -n 's/^ *PATH *REG_[A-Z_]* *//p' <<<"$listing"
}

IFS=. read -r major minor patch <<<"$version"
raised=$major.$minor.$((patch + 1))
rm -rf "$work"
mkdir -p "$work/first"
cp "$msi" "$work/first/"
first=$work/first/$(basename "$msi")
second=$work/raised/raised.msi
if ! "$cpack" --config "$build/CPackConfig.cmake" -C "$config" -G ZIP -B "$work/raised" \
  -D CPACK_PACKAGE_VERSION="$raised" -D CPACK_PACKAGE_FILE_NAME=raised >"$work/raised.log" 2>&1 ||
  [ ! -f "$second" ]; then
  cat "$work/raised.log"
  echo "no copy of version $raised"
  exit 1
fi

# Removes every NAME among installed programs.
remove_all() {
  local keys key
  keys=$(entries --keys) || return 1
  for key in $keys; do
    echo "removing $key, $1"
    "$wine" msiexec /x "$key" /qn
  done
}
# What a run that was killed half-way left installed. A reading that fails
# ends the check.
remove_all "left by an earlier run" || exit 1
listed=$(entries) || exit 1
[ -z "$listed" ] || bad "$name is installed before the test: $listed"
before=$(system_path) || exit 1
# shellcheck disable=SC2317 # run by the trap
restore() {
  remove_all "left installed by this run"
  "$wine" reg add "$environment_key" /v PATH /t REG_EXPAND_SZ /d "$before" /f >/dev/null 2>&1
}
trap restore EXIT
msiexec /i "$first" install || bad "msiexec /i $(basename "$first") failed"
out=$("$wine" cmd /c "$name" 2>"$work/stderr")
[ "$out" = "3 duplicates found." ] || bad "$name by name in a new console printed \"$out\" $(cat "$work/stderr")"
on_path() {
  local path
  path=$(system_path) || exit 1
  case ";$path;" in
    *";C:\\$program_files\\$name\\;"*) ;;
    *) bad "the folder is not on the system PATH $1: $path" ;;
  esac
}
on_path "after the install"
listed=$(entries) || exit 1
[ "$listed" = "$version $vendor" ] || bad "installed programs list \"$listed\", want \"$version $vendor\""

msiexec /i "$second" upgrade || bad "msiexec /i $(basename "$second") failed"
listed=$(entries) || exit 1
[ "$listed" = "$raised $vendor" ] || bad "after the upgrade installed programs list \"$listed\", want one \"$raised $vendor\""
on_path "after the upgrade"

# Wine's Windows Installer logs no launch condition's message: the refusal
# is the failed launch conditions, and the message is the package's.
if msiexec /i "$first" downgrade; then
  bad "version $version installed over $raised"
fi
grep -q 'LaunchConditions\. Return value 0' "$first.downgrade.log" ||
  bad "the downgrade was not refused by the launch conditions"
refusal="NOT WIX_DOWNGRADE_DETECTED	A newer version of $name is already installed."
"$msiinfo" export "$first" LaunchCondition | tr -d '\r' | grep -qxF "$refusal" ||
  bad "the package refuses no downgrade with \"${refusal#*	}\""
listed=$(entries) || exit 1
[ "$listed" = "$raised $vendor" ] || bad "after the refused downgrade installed programs list \"$listed\""

msiexec /x "$second" uninstall || bad "msiexec /x $(basename "$second") failed"
listed=$(entries) || exit 1
[ -z "$listed" ] || bad "still among installed programs after the uninstall: $listed"
[ ! -e "$folder" ] || bad "still there after the uninstall: $(ls -A "$folder")"
path=$(system_path) || exit 1
case "$path" in
  *"$name"*) bad "still on the system PATH after the uninstall: $path" ;;
esac

[ "$fail" -eq 0 ] && echo "installed, ran by name, upgraded to $raised, refused $version over it, uninstalled"
exit "$fail"
