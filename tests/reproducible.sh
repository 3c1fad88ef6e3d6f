#!/usr/bin/env bash
# Builds the program twice from scratch, in directories of different names and
# depths, and checks that both builds give the same bytes.
# usage: reproducible.sh CMAKE SOURCE WORKDIR BINARY_NAME [CONFIGURE_ARGS...]
set -eu
cmake=$1 src=$2 work=$3 bin=$4
shift 4

rm -rf "$work"
one=$work/a
two=$work/second/build-tree
for dir in "$one" "$two"; do
  mkdir -p "$dir"
  if ! { "$cmake" -S "$src" -B "$dir" -DBUILD_TESTING=OFF "$@" &&
    "$cmake" --build "$dir"; } >"$dir.log" 2>&1; then
    cat "$dir.log"
    exit 1
  fi
done

if cmp "$one/$bin" "$two/$bin"; then
  echo "$bin is the same from $one and $two"
else
  exit 1
fi
