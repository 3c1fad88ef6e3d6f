#!/usr/bin/env bash
# A benchmark, not a test: runs COMMAND from the top of the source and says
# in one line its wall time, the peak of the memory that it and everything
# it started held (the sum of their proportional set sizes, each process
# found by a mark in its environment, sampled every second), the peak size
# of build/ (sampled every 2 s) and the load of the machine before and after.
#   bash checks/measure_release.sh LABEL COMMAND...
# such as: bash checks/measure_release.sh "release, JOBS=1" cmake -D JOBS=1 -P packaging/release.cmake
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 LABEL COMMAND..." >&2; exit 2; }
label=$1
shift
cd "$(dirname "$0")/.." || exit
samples=$(mktemp -d)
mark=$$.$RANDOM

memory() {
  local peak=0 kib
  while [ ! -e "$samples/done" ]; do
    # shellcheck disable=SC2016 # awk's own fields
    kib=$(grep -lzx "MEASURE_RELEASE_MARK=$mark" /proc/[0-9]*/environ 2>/dev/null |
      sed 's/environ$/smaps_rollup/' | xargs -r awk '/^Pss:/ { sum += $2 } END { print sum + 0 }' 2>/dev/null)
    [ "${kib:-0}" -gt "$peak" ] && peak=$kib
    echo "$peak" >"$samples/memory"
    sleep 1
  done
}
disk() {
  local peak=0 bytes
  while [ ! -e "$samples/done" ]; do
    bytes=$(du -sb build 2>/dev/null | cut -f1)
    [ "${bytes:-0}" -gt "$peak" ] && peak=$bytes
    echo "$peak" >"$samples/disk"
    sleep 2
  done
}
# The samplers carry no mark, so as not to count themselves.
memory &
memory_pid=$!
disk &
disk_pid=$!
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
start=$(date +%s.%N)
MEASURE_RELEASE_MARK=$mark "$@"
status=$?
end=$(date +%s.%N)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
touch "$samples/done"
wait "$memory_pid" "$disk_pid"
after=$(du -sb build 2>/dev/null | cut -f1)
printf '%s: exit %d, %.0f s, peak memory %d MiB, peak build/ %d MiB, build/ after %d MiB, load %s before, %s after, %d cores\n' \
  "$label" "$status" "$(echo "$end - $start" | bc)" "$(($(cat "$samples/memory") / 1024))" \
  "$(($(cat "$samples/disk") / 1048576))" "$((${after:-0} / 1048576))" "$load_before" "$load_after" "$(nproc)"
rm -rf "$samples"
exit "$status"
