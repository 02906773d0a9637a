#!/usr/bin/env bash
# The real program of a sanitizer build (-DQUILLMERE_SANITIZE=ON) under a window manager:
# it starts, shows its frames, ends with a click with status 0, and no sanitizer reports
# anything on the way: no memory error, no undefined behaviour, no leak at the end. Only
# what the suppression file names, allocations of the system's libraries, is forgiven.
# Usage: sanitized-program.sh BIN_DIR   (the bin folder of a sanitizer build)
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/leak-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

start_display 1280 800
start_window_manager
show_frame_then_end_with_click "$bin_dir"
if grep -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$work_dir/stderr" >/dev/null; then
  cat "$work_dir/stderr" >&2
  fail "the sanitizers reported on the program's run"
fi
echo "no sanitizer report"
