#!/usr/bin/env bash
# Builds the program and its tests and runs every test with ctest.
#   scripts/test.sh [ctest options]             the normal build, in build/
#   scripts/test.sh --sanitize [ctest options]  the program and the tests built with the address
#       and undefined-behaviour sanitizers, in build-sanitize/, every test run under them: a
#       sanitizer report fails its test. This run also builds every benchmark (not run), so that
#       the two test commands together see each one compile; scripts/bench.sh builds them for use.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
targets=()
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  export STACKHAVEN_BUILD_DIR="${STACKHAVEN_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
  export STACKHAVEN_CMAKE_OPTIONS="-DSTACKHAVEN_SANITIZE=ON"
  targets=(all benches)
fi
build="${STACKHAVEN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" "${targets[@]}"
cd "$build"
# Four runs more than there are cores: the shares of the classes that drive the real program
# (started first) spend most of their time waiting on it, and on a 2-core machine two more left
# a fifth of the processor idle. Their waits are bounded in real time and read the display
# through a connection of their own, so that a busy machine slows them without failing them.
# Each test's time-out is set with the test (ten minutes, longer in the sanitizer build).
ctest --output-on-failure --parallel "$(( $(nproc) + 4 ))" "$@"
