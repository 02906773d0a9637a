#!/usr/bin/env bash
# A device without the dot-product blend is refused with a message box and status 2. On
# X the box is SDL's own, whether or not zenity is installed (here on PATH and hidden
# from it), without a window manager and with one: titled Quillmere, shown while the
# full-screen window is hidden, so that a click where the frame was cannot bury it;
# Return presses its one button, OK, which ends the program with 2 and nothing on
# standard error.
# Usage: capability-box.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool xwininfo

# Whether the X window $1 is shown on the screen.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

for manager in none openbox; do
  start_display 1024 768
  [ "$manager" = none ] || start_window_manager
  for helper in "PATH as given" "zenity hidden from PATH"; do
    case="window manager $manager, $helper"
    if [ "$helper" = "PATH as given" ]; then search_path="$PATH"; else search_path="$(path_without_box_helper)"; fi
    start_program "$work_dir/stderr" env PATH="$search_path" "$bin_dir/quillmere-unsupported-device"
    wait_for_window 10
    wait_for_message_box 10 || fail "$case: no message box: $(cat "$work_dir/stderr")"
    ! viewable "$program_window" || fail "$case: the full-screen window is shown with the box"
    xdotool mousemove 20 20 sleep 0.1 click 1 sleep 0.3
    viewable "$box" || fail "$case: a click where the frame was hid the box"
    ! viewable "$program_window" || fail "$case: a click where the frame was showed the window over the box"
    xdotool windowfocus --sync "$box" key Return
    wait_for_exit 5
    [ "$program_status" -eq 2 ] || fail "$case: status $program_status, expected 2: $(cat "$work_dir/stderr")"
    [ ! -s "$work_dir/stderr" ] || fail "$case: standard error is not empty: $(cat "$work_dir/stderr")"
    echo "$case: the box above, Return, status 2"
  done
done
echo "PASS"
