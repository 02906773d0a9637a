#!/usr/bin/env bash
# The real program under valgrind's memory checker, on X under a window manager and on a
# Wayland compositor (Weston nested on Xvfb): it shows its frame, a click ends it with
# status 0, and valgrind finds no read of memory not set or not the program's, no bad
# free and no block definitely lost, none forgiven.
# Usage: valgrind-program.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed valgrind xdotool import convert
# valgrind runs programs of its own machine's architecture only.
if ! runs_natively "$bin_dir/quillmere"; then
  echo "SKIP: the program is built for another architecture, which valgrind does not run"
  exit "$e2e_skip_status"
fi

# valgrind's own status where it found an error: one the program never ends with.
valgrind_status=99
valgrind_command=(valgrind --quiet --error-exitcode="$valgrind_status" --leak-check=full --show-leak-kinds=definite
                  --errors-for-leak-kinds=definite --num-callers=40)

# The frame under valgrind comes many times slower than without.
frame_under_valgrind_then_click_ends() {
  local where="$1" started_at
  shift
  locate_square
  started_at="$(now_ms)"
  start_program "$work_dir/stderr" "$@" "${valgrind_command[@]}" "$bin_dir/quillmere"
  wait_for_frame 90 "$started_at"
  check_frame "$shot"
  xdotool mousemove $((screen_width / 2)) $((screen_height / 2)) sleep 0.1 click 1
  wait_for_exit 60
  [ "$program_status" -eq 0 ] ||
    fail "on $where the run ended with status $program_status: $(cat "$work_dir/stderr")"
  [ ! -s "$work_dir/stderr" ] || fail "valgrind or the program wrote on $where: $(cat "$work_dir/stderr")"
  echo "valgrind found nothing on $where"
}

start_display 1280 800
start_window_manager
frame_under_valgrind_then_click_ends X env -u WAYLAND_DISPLAY

skip_unless_installed weston
start_nested_compositor 1280 800
frame_under_valgrind_then_click_ends Wayland env -u DISPLAY
