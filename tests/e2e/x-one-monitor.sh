#!/usr/bin/env bash
# On an X screen of two monitors the window covers exactly one, without a window manager
# and with one: the primary monitor, or the first that RandR lists where none is
# primary. The frame shows on that monitor, fitted to it, and a click there ends the
# program with 0. The monitors are one 3840 x 1080 screen split in two with xrandr.
# Usage: x-one-monitor.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed xrandr xdotool xwininfo xprop import convert

# The X window's place and size on the screen: "x y width height".
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

# Each case: its name, the two monitors' names and outputs (xrandr --setmonitor, a name
# starting with * is primary), and the place of the monitor the window must cover.
cases=("right one primary|left none|*right none|1920 0 1920 1080"
       "none primary|left screen|right none|0 0 1920 1080")
for manager in none openbox; do
  for entry in "${cases[@]}"; do
    IFS='|' read -r name first second expected <<<"$entry"
    start_display 3840 1080
    xrandr --setmonitor "${first% *}" "1920/508x1080/286+0+0" "${first#* }" >/dev/null
    xrandr --setmonitor "${second% *}" "1920/508x1080/286+1920+0" "${second#* }" >/dev/null
    [ "$manager" = none ] || start_window_manager
    read -r monitor_x monitor_y monitor_width monitor_height <<<"$expected"
    # The screen the frame checks look at is the monitor.
    screenshot() { import -window root -crop "${monitor_width}x${monitor_height}+${monitor_x}+${monitor_y}" +repage "$1"; }
    screen_width="$monitor_width"
    screen_height="$monitor_height"
    locate_square
    started_at="$(now_ms)"
    start_program "$work_dir/stderr" "$bin_dir/quillmere"
    wait_for_window 10
    for ((tries = 0; tries < 100; tries++)); do
      geometry="$(window_geometry "$program_window")"
      [ "$geometry" != "$expected" ] || break
      sleep 0.1
    done
    [ "$geometry" = "$expected" ] ||
      fail "$name, window manager $manager: the window lies at $geometry, not on the monitor at $expected"
    if [ "$manager" != none ]; then
      xprop -id "$program_window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
        fail "$name, window manager $manager: the window is not full screen: $(xprop -id "$program_window" _NET_WM_STATE)"
    fi
    wait_for_frame 20 "$started_at"
    check_frame "$shot"
    xdotool mousemove $((monitor_x + monitor_width / 2)) $((monitor_y + monitor_height / 2)) sleep 0.1 click 1
    wait_for_exit 5
    [ "$program_status" -eq 0 ] || fail "$name, window manager $manager: status $program_status: $(cat "$work_dir/stderr")"
    echo "$name, window manager $manager: the window covers the monitor at $geometry"
  done
done
echo "PASS"
