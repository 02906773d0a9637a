#!/usr/bin/env bash
# The real program of a sanitizer build (-DQUILLMERE_SANITIZE=ON) under a window manager
# on X, and on a Wayland compositor (Weston nested on Xvfb, where Weston is installed):
# it starts, shows its frames, ends with a click with status 0, and no sanitizer reports
# anything on the way: no memory error, no undefined behaviour, no leak at the end. Only
# what the suppression file names, allocations of the system's libraries, is forgiven.
# Usage: sanitized-program.sh BIN_DIR   (the bin folder of a sanitizer build)
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"

# The system's libraries are built without frame pointers: the unwinder that reads their
# debugging frames follows an allocation through them to the library the suppressions name.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/leak-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Fails when the sanitizers reported anything on the run that wrote $1 (its standard
# error). Argument 2: where it ran.
check_no_report() {
  if grep -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$1" >/dev/null; then
    cat "$1" >&2
    fail "the sanitizers reported on the program's run on $2"
  fi
  echo "no sanitizer report on $2"
}

start_display 1280 800
start_window_manager
show_frame_then_end_with_click "$bin_dir"
check_no_report "$work_dir/stderr" X

skip_unless_installed weston xdotool import convert
start_nested_compositor 1280 800
locate_square
started_at="$(now_ms)"
start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
frame_shows_then_click_ends "$started_at"
check_no_report "$work_dir/stderr" Wayland
