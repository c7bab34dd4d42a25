#!/usr/bin/env bash
# Builds Stackhaven and starts it, optionally opening the given document.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${STACKHAVEN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" stackhaven
exec "$build/src/app/stackhaven" "$@"
