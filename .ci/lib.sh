# shellcheck shell=bash
# Helpers of the CI steps, sourced by them.

# The number of tests in a ctest output that passed them all.
passed() { sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' <<<"$1"; }

# Fails with the message unless .ci/run has set up CI_WORK, where steps
# leave what later steps read.
need_work() {
  if [ -z "${CI_WORK:-}" ] || [ ! -d "$CI_WORK" ]; then
    echo "CI_WORK is not set: run this step from .ci/run"
    exit 1
  fi
}
