#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs what is missing, configures and builds.
# Usage: scripts/build.sh [target...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${STACKHAVEN_BUILD_DIR:-$root/build}"

"$root/scripts/deps.sh"

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${STACKHAVEN_BUILD_TYPE:-Release}"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
