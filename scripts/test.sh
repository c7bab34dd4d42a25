#!/usr/bin/env bash
# Builds everything (program, tests, benchmarks) and runs every test with ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${STACKHAVEN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cd "$build"
# Two runs more than there are cores: the four shares of the class that drives the real program
# (started first) spend most of their time waiting on it. More than two more starves that
# program on a 2-core machine, and its tests time out waiting for windows.
ctest --output-on-failure --parallel "$(( $(nproc) + 2 ))" --timeout 600 "$@"
