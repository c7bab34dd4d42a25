#!/usr/bin/env bash
# Runs one test of the sanitizer build: the test program, and every program it starts (the real
# program, a forked child), write their sanitizer reports into a folder of this run; any report
# there fails the test, also one from a program whose exit the test did not judge.
# Usage: run-checked.sh <program> [arguments...]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
reports=$(mktemp -d "${TMPDIR:-/tmp}/sanitizer-reports.XXXXXX")
# Leaks are not looked for: Qt keeps objects until exit on purpose, and a leak is no unsafe use
# of memory. The undefined-behaviour checks are built recoverable (so that the suppression file
# can name a report from inside a system library) and made fatal here.
export ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp:log_path=$reports/ubsan"
"$@"
status=$?
found=0
for report in "$reports"/*; do
  [[ -s "$report" ]] || continue
  found=1
  echo "==== sanitizer report: $(basename "$report")" >&2
  cat "$report" >&2
done
rm -rf "$reports"
if (( found )); then
  echo "FAIL: the sanitizers reported a fault (above)" >&2
  exit 1
fi
exit "$status"
