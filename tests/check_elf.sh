#!/usr/bin/env bash
# Checks that a Linux binary is hardened as distributions build them.
# usage: check_elf.sh READELF COMPILER_ID BINARY STACK_PROBE
# STACK_PROBE is built with the program's flags and has a buffer on the stack
# in any build, so it shows whether those flags protect the stack.
set -u
readelf=$1 compiler=$2 bin=$3 probe=$4

headers=$("$readelf" -hlW "$bin") || exit 1
dynamic=$("$readelf" -dW "$bin") || exit 1
imports=$("$readelf" -W --dyn-syms "$bin") || exit 1
probed=$("$readelf" -W --dyn-syms "$probe") || exit 1

fail=0
want() {
  if ! grep -qE "$2" <<<"$3"; then
    echo "not $1"
    fail=1
  fi
}
want "a position-independent executable (type DYN)" 'Type:[[:space:]]+DYN' "$headers"
want "marked PIE" 'FLAGS_1.*PIE' "$dynamic"
want "read-only after relocation (RELRO)" 'GNU_RELRO' "$headers"
want "bound at load time (BIND_NOW)" 'BIND_NOW|FLAGS.*[[:space:]]NOW' "$dynamic"
want "built with a non-executable stack" 'GNU_STACK[[:space:]].*[[:space:]]RW[[:space:]]' "$headers"
want "stack protected (__stack_chk_fail in the probe)" 'UND[[:space:]]+__stack_chk_fail' "$probed"
# Clang with this C library does not fortify printf.
if [ "$compiler" = GNU ]; then
  want "fortified (__printf_chk)" 'UND[[:space:]]+__printf_chk' "$imports"
fi

[ "$fail" -eq 0 ] && echo "hardened"
exit "$fail"
