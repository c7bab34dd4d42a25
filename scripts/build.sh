#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs what is missing, configures and builds.
# Usage: scripts/build.sh [target...]
# STACKHAVEN_BUILD_DIR names the build folder (build/ by default); STACKHAVEN_CMAKE_OPTIONS adds
# options to the first configuration of a folder (the sanitizer run's -DSTACKHAVEN_SANITIZE=ON).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${STACKHAVEN_BUILD_DIR:-$root/build}"

"$root/scripts/deps.sh"

if [[ ! -f "$build/build.ninja" ]]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${STACKHAVEN_BUILD_TYPE:-Release}" \
    ${STACKHAVEN_CMAKE_OPTIONS:-}
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
