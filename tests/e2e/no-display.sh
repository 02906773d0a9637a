#!/usr/bin/env bash
# Without a display the program says so in one line on standard error and ends with a
# non-zero status before making anything.
# Usage: no-display.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin_dir/quillmere" 2>"$work_dir/stderr" || status=$?
[ "$status" -ne 0 ] || fail "the program ended with status 0 without a display"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
echo "status $status, standard error: $(cat "$work_dir/stderr")"
