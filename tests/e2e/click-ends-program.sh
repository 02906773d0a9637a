#!/usr/bin/env bash
# The demonstration under a window manager: its window appears, the screen shows the lit,
# textured square on black, and a click ends it with status 0.
# Usage: click-ends-program.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

# A screen wider than the frame's aspect, so the presenter adds bars at the sides.
start_display 1280 800
start_window_manager
locate_square

started_at="$(now_ms)"
start_program "$bin_dir/quillmere" "$work_dir/stderr"
wait_for_window 10
wait_for_frame 20 "$started_at"
echo "first frame on screen after $first_frame_ms ms"
check_frame "$shot"

xdotool mousemove $((screen_width / 2)) $((screen_height / 2)) sleep 0.1 click 1
wait_for_exit 5
[ "$program_status" -eq 0 ] || fail "the click ended the program with status $program_status: $(cat "$work_dir/stderr")"
