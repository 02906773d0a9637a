#!/usr/bin/env bash
# Without a window manager the frame still shows, and a click still ends the program.
# Usage: no-window-manager.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

start_display 1024 768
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
