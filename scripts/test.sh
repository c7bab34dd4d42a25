#!/usr/bin/env bash
# Builds everything (program, tests, benchmarks) and runs every test with ctest.
#   scripts/test.sh [ctest options]             the normal build, in build/
#   scripts/test.sh --sanitize [ctest options]  the program and the tests (no benchmarks) built
#       with the address and undefined-behaviour sanitizers, in build-sanitize/, every test run
#       under them: a sanitizer report fails its test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sanitize=0
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  sanitize=1
  export STACKHAVEN_BUILD_DIR="${STACKHAVEN_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
  export STACKHAVEN_CMAKE_OPTIONS="-DSTACKHAVEN_SANITIZE=ON"
fi
build="${STACKHAVEN_BUILD_DIR:-$root/build}"
# First what the tests run: the test programs and the program.
"$root/scripts/build.sh" test_programs
cd "$build"

# The benchmarks build while the tests run, at idle priority: they take only the processor time
# the tests leave, which is much while the shares of the class that drives the real program wait on
# it, and never take it from a test. The build output goes to a file, shown if it fails.
rest=""
if (( ! sanitize )); then
  if chrt --idle 0 true 2>/dev/null; then
    idle=(chrt --idle 0)
  else
    idle=(nice -n 19)
  fi
  rest_log="$build/build-beside-tests.log"
  "${idle[@]}" cmake --build "$build" --parallel "$(nproc)" --target benchmarks > "$rest_log" 2>&1 &
  rest=$!
  trap 'kill "$rest" 2>/dev/null || true' EXIT
fi

# Two runs more than there are cores: the four shares of the class that drives the real program
# (started first) spend most of their time waiting on it. More than two more starves that program
# on a 2-core machine, and its tests time out waiting for windows. Each test's time-out is set with
# the test (ten minutes, longer in the sanitizer build).
status=0
ctest --output-on-failure --parallel "$(( $(nproc) + 2 ))" "$@" || status=$?

if [[ -n "$rest" ]]; then
  if wait "$rest"; then
    echo "Benchmarks built (build output in $rest_log)."
  else
    cat "$rest_log"
    echo "Building the benchmarks failed (above; also in $rest_log)." >&2
    status=1
  fi
fi
exit "$status"
