#!/usr/bin/env bash
# Checks that a Linux binary is hardened as distributions build them, and for
# the self-contained one that it needs no loader and no shared library.
# usage: check_elf.sh READELF COMPILER_ID BINARY STACK_PROBE dynamic|static
# STACK_PROBE is an object file compiled with the binary's flags from a
# function with a buffer on the stack, so it shows whether those flags
# protect the stack: a static binary holds the C library's own
# __stack_chk_fail whatever its flags.
set -u
readelf=$1 compiler=$2 bin=$3 probe=$4 kind=$5

headers=$("$readelf" -hlW "$bin") || exit 1
dynamic=$("$readelf" -dW "$bin") || exit 1
symbols=$("$readelf" -W --syms "$bin") || exit 1
probed=$("$readelf" -W --syms "$probe") || exit 1

fail=0
want() {
  if ! grep -qE "$2" <<<"$3"; then
    echo "not $1"
    fail=1
  fi
}
refuse() {
  if grep -qE "$2" <<<"$3"; then
    echo "$1: $(grep -m 1 -E "$2" <<<"$3" | sed 's/^[[:space:]]*//')"
    fail=1
  fi
}
want "a position-independent executable (type DYN)" 'Type:[[:space:]]+DYN' "$headers"
want "marked PIE" 'FLAGS_1.*PIE' "$dynamic"
want "read-only after relocation (RELRO)" 'GNU_RELRO' "$headers"
want "bound at load time (BIND_NOW)" 'BIND_NOW|FLAGS.*[[:space:]]NOW' "$dynamic"
want "built with a non-executable stack" 'GNU_STACK[[:space:]].*[[:space:]]RW[[:space:]]' "$headers"
# i386's position-independent code calls the C library's hidden
# __stack_chk_fail_local instead.
want "stack protected (__stack_chk_fail in the probe)" 'UND[[:space:]]+__stack_chk_fail(_local)?$' "$probed"
# Clang with this C library does not fortify printf.
if [ "$compiler" = GNU ]; then
  want "fortified (__printf_chk)" '[[:space:]]__printf_chk(@|$)' "$symbols"
fi
if [ "$kind" = static ]; then
  refuse "needs a loader" 'INTERP|Requesting program interpreter' "$headers"
  refuse "needs a shared library" '\(NEEDED\)' "$dynamic"
fi

[ "$fail" -eq 0 ] && echo "hardened $kind program"
exit "$fail"
