#!/usr/bin/env bash
# A window manager that ends while the program runs leaves the display without one: the
# window covers the display again, borderless at its origin and full size, as at a start
# without a manager; the screen shows the whole frame, and a click still ends the program.
# A manager killed before the start is no manager either.
# Usage: window-manager-ends.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

skip_unless_installed xdotool xwininfo import convert

# Where the window lies on the root, and its size, as the X server has it.
window_geometry() {
  xwininfo -id "$program_window" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d\n", w, h, x, y }'
}

# The manager ends in order (it moves the window back where it was before full screen)
# or has its connection cut (the window stays, and so does its announcement on the root).
for signal in TERM KILL; do
  echo "the manager ends by SIG$signal"
  start_display 1280 800
  start_window_manager
  manager_pid="${started_pids[-1]}"
  locate_square
  started_at="$(now_ms)"
  start_program "$work_dir/stderr" "$bin_dir/quillmere"
  wait_for_window 10
  wait_for_frame 20 "$started_at"

  kill -"$signal" "$manager_pid"
  wait "$manager_pid" 2>/dev/null || true

  wanted="${screen_width}x${screen_height}+0+0"
  deadline=$(($(now_ms) + 5000))
  geometry="$(window_geometry)"
  while [ "$geometry" != "$wanted" ] && [ "$(now_ms)" -lt "$deadline" ]; do
    sleep 0.05
    geometry="$(window_geometry)"
  done
  [ "$geometry" = "$wanted" ] || fail "without the manager the window lies at $geometry, not $wanted"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended with the manager: $(cat "$work_dir/stderr")"

  # The whole frame shows again, not only the parts that changed after the move.
  frame_shows_then_click_ends "$(now_ms)" 5
done

# A manager whose connection was cut before the start leaves its announcement on the
# root, naming a window that is gone: the start is one without a manager.
echo "the manager was killed before the start"
start_display 1280 800
start_window_manager
manager_pid="${started_pids[-1]}"
kill -KILL "$manager_pid"
wait "$manager_pid" 2>/dev/null || true
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "the killed manager took its announcement back"
show_frame_then_end_with_click "$bin_dir"
