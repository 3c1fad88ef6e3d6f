#!/usr/bin/env bash
# Checks that the .exe is a Windows console program of its width (64: PE32+
# for x86-64, 32: PE32 for x86) with the usual exploit mitigations, that it
# needs no DLL beyond those every Windows has, and that it carries its
# version information and application manifest.
# usage: check_pe.sh OBJDUMP WINDRES 64|32 VERSION EXE
set -u
objdump=$1 windres=$2 bits=$3 version=$4 exe=$5

# Native Windows tools end their lines in CRLF, which the patterns below
# must not see.
info=$("$objdump" -p "$exe") || exit 1
info=${info//$'\r'/}
resources=$("$windres" -i "$exe" -O rc) || exit 1
resources=${resources//$'\r'/}

fail=0
want() {
  if ! grep -qE "$2" <<<"${3:-$info}"; then
    echo "not $1"
    fail=1
  fi
}
# High-entropy ASLR exists for 64-bit images only.
if [ "$bits" = 64 ]; then
  image="PE32+ for x86-64" format=pei-x86-64 magic=020b flags="HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT"
else
  image="PE32 for x86" format=pei-i386 magic=010b flags="DYNAMIC_BASE NX_COMPAT"
fi
want "$image" "file format $format\$"
want "$image" "^Magic[[:space:]]+$magic"
want "a console program" '^Subsystem[[:space:]]+0+3[[:space:]]'
for flag in $flags; do
  want "marked $flag" "^[[:space:]]+$flag\$"
done

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$info")
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *) echo "imports $dll, which not every Windows has"; fail=1 ;;
  esac
done
want "importing KERNEL32.dll" '^[[:space:]]*DLL Name: KERNEL32.dll'

want "carrying version information (RT_VERSION)" '^1 VERSIONINFO$' "$resources"
IFS=. read -r major minor patch <<<"$version"
want "of file version $version" "^ FILEVERSION $major, $minor, $patch, 0\$" "$resources"
for field in FileVersion ProductVersion; do
  want "with $field $version" "VALUE \"$field\", \"$version\"\$" "$resources"
done
want "named $(basename "$exe") in OriginalFilename" "VALUE \"OriginalFilename\", \"$(basename "$exe")\"" "$resources"
for field in CompanyName FileDescription ProductName LegalCopyright; do
  want "with a $field" "VALUE \"$field\", \"[^\"]+\"" "$resources"
done
want "carrying an application manifest (RT_MANIFEST 1)" '^1 24 /\* RT_MANIFEST \*/$' "$resources"
want "run as the invoker" 'requestedExecutionLevel level=""asInvoker""' "$resources"
for os in 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
  4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 35138b9a-5d96-4fbd-8e2d-a2440225f93a; do
  want "declaring supportedOS {$os}" "supportedOS Id=\"\"\\{$os\\}\"\"" "$resources"
done

[ "$fail" -eq 0 ] && echo "$image console program $version, imports: ${dlls//$'\n'/ }"
exit "$fail"
