#!/usr/bin/env bash
# Runs one case of the table against the program and says why it failed.
# usage: run_case.sh TABLE NAME [PREFIX...] PROGRAM
# PREFIX is put in front of the program, such as an emulator or valgrind.
set -u

table=$1 name=$2
shift 2
cmd=("$@")
limit=10

line=$(grep -m 1 -E "^$name[[:space:]]" "$table") || {
  echo "$name: no such case in $table"
  exit 2
}
eval "fields=($line)"
input=${fields[1]} output=${fields[2]} want=${fields[3]}
args=("${fields[@]:4}")

tmp=$(mktemp -d)
writer=
cleanup() {
  [ -n "$writer" ] && kill "$writer" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# A writer that holds the pipe open and never writes, so a read would wait.
if [ "$input" = pipe ]; then
  mkfifo "$tmp/fifo"
  sleep 600 >"$tmp/fifo" &
  writer=$!
fi

(
  exec 2>"$tmp/err"
  case $input in
    null) exec </dev/null ;;
    closed) exec <&- ;;
    pipe) exec <"$tmp/fifo" ;;
    *) echo "unknown input '$input'"; exit 2 ;;
  esac
  case $output in
    file) exec >"$tmp/out" ;;
    full) exec >/dev/full ;;
    closed) exec >&- ;;
    *) echo "unknown output '$output'"; exit 2 ;;
  esac
  exec timeout "$limit" "${cmd[@]}" "${args[@]}"
)
status=$?

fail=0
if [ "$status" -eq 124 ]; then
  echo "$name: still running after $limit s"
  fail=1
elif [ "$status" -ne 0 ]; then
  echo "$name: exit status $status, want 0"
  fail=1
fi
if [ -s "$tmp/err" ]; then
  echo "$name: wrote to standard error:"
  cat "$tmp/err"
  fail=1
fi
if [ "$want" != - ]; then
  printf '%s' "$want" >"$tmp/want"
  if ! cmp -s "$tmp/want" "$tmp/out"; then
    echo "$name: standard output differs"
    echo "want:"
    od -An -c "$tmp/want"
    echo "got:"
    od -An -c "$tmp/out"
    fail=1
  fi
fi

[ "$fail" -eq 0 ] && echo "$name: ok"
exit "$fail"
