#!/usr/bin/env bash
# Checks that the .exe is a 64-bit Windows console program with the usual
# exploit mitigations that needs no DLL beyond those every Windows has.
# usage: check_pe.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2

info=$("$objdump" -p "$exe") || exit 1

fail=0
want() {
  if ! grep -qE "$2" <<<"$info"; then
    echo "not $1"
    fail=1
  fi
}
want "PE32+ for x86-64" 'file format pei-x86-64'
want "PE32+ for x86-64" '^Magic[[:space:]]+020b'
want "a console program" '^Subsystem[[:space:]]+0+3[[:space:]]'
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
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

[ "$fail" -eq 0 ] && echo "PE32+ x86-64 console program, imports: $(echo $dlls)"
exit "$fail"
