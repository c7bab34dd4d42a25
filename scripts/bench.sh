#!/usr/bin/env bash
# Builds the program's benchmarks in the normal build (build/) and runs one.
#   scripts/bench.sh                          builds them all and lists them
#   scripts/bench.sh <bench> [its options]    builds that one and runs it, e.g.
#       scripts/bench.sh model_bench_DocumentSave realisticLibrary
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${STACKHAVEN_BUILD_DIR:-$root/build}"
if [[ $# -eq 0 ]]; then
  "$root/scripts/build.sh" benches
  find "$build/bench" -maxdepth 1 -type f -perm -u+x -printf '%f\n' | sort
  exit 0
fi
bench=$1
shift
"$root/scripts/build.sh" "$bench"
exec "$build/bench/$bench" "$@"
