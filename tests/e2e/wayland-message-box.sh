#!/usr/bin/env bash
# A device without the dot-product blend is refused with a message box and status 2. On
# Wayland SDL shows the box through zenity: titled Quillmere, with the text and one
# button, OK; it stays shown when the screen is clicked beside it, and OK ends the
# program with 2 and nothing on standard error. zenity is not handed the launcher's
# tokens, which served the program's window. Where zenity is missing (here hidden
# from PATH) no box can be shown, and the text reaches standard error once, as the one
# line there.
# Usage: wayland-message-box.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed import convert xdotool
message="Your Primary Hardware device does not support Dot Product 3 bump-mapping, exiting."

# The mean grey level (0..255) of the screen's middle, where the box is placed: a box
# is light, the desktop behind it and the program's black screen are darker.
middle_grey() {
  screenshot "$work_dir/box.png"
  convert "$work_dir/box.png" -gravity center -crop 200x60+0+0 +repage -colorspace gray \
    -format '%[fx:mean*255]' info:
}

# Waits up to $1 seconds for a light box in the middle of the screen.
wait_for_box_on_screen() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    if at_least "$(middle_grey)" 200; then return 0; fi
    sleep 0.1
  done
  fail "no box in the middle of the screen within $1 s (grey $(middle_grey))"
}

start_nested_compositor 1024 768

# With zenity: the box, as SDL asks zenity for it, the program started by a launcher.
if part_can_run_with zenity; then
  start_wayland_program "$work_dir/stderr" env XDG_ACTIVATION_TOKEN=launch-token DESKTOP_STARTUP_ID=launch-id \
    "$bin_dir/quillmere-unsupported-device"
  helper=""
  for ((tries = 0; tries < 100; tries++)); do
    helper="$(descendant_named zenity "$program_pid")"
    [ -z "$helper" ] || break
    sleep 0.05
  done
  [ -n "$helper" ] || fail "no zenity started for the box: $(cat "$work_dir/stderr")"
  tr '\0' '\n' <"/proc/$helper/cmdline" >"$work_dir/helper-arguments"
  ! tr '\0' '\n' <"/proc/$helper/environ" | grep -E '^(XDG_ACTIVATION_TOKEN|DESKTOP_STARTUP_ID)=' ||
    fail "zenity was handed the launcher's token"
  awk -v text="$message" '
    previous == "--title" && $0 == "Quillmere" { titled = 1 }
    previous == "--text" && $0 == text { texted = 1 }
    previous == "--extra-button" { buttons++; if ($0 == "OK") ok = 1 }
    $0 == "--switch" { switched = 1 }
    { previous = $0 }
    END { exit !(titled && texted && buttons == 1 && ok && switched) }' "$work_dir/helper-arguments" ||
    fail "the box is not titled Quillmere with the text and one button OK: $(tr '\n' ' ' <"$work_dir/helper-arguments")"
  wait_for_box_on_screen 10
  # A click beside the box leaves it shown. Weston's nested pointer follows the X pointer's
  # moves, not its place: from the corner, where both stop, the two meet.
  xdotool mousemove 0 0 sleep 0.1 mousemove 100 $((screen_height - 100)) sleep 0.2 click 1 sleep 0.5
  at_least "$(middle_grey)" 200 || fail "a click beside the box hid it"
  xdotool mousemove $((screen_width / 2)) $((screen_height / 2)) sleep 0.1 key Return
  wait_for_exit 5
  [ "$program_status" -eq 2 ] || fail "with zenity: status $program_status, expected 2: $(cat "$work_dir/stderr")"
  [ ! -s "$work_dir/stderr" ] || fail "with zenity: standard error is not empty: $(cat "$work_dir/stderr")"
  echo "with zenity: the box, OK, status 2"
fi

# Without zenity: the text, headed as every line on standard error by the name of the
# executable that wrote it.
start_wayland_program "$work_dir/stderr" env PATH="$(path_without_box_helper)" "$bin_dir/quillmere-unsupported-device"
wait_for_exit 10
[ "$program_status" -eq 2 ] || fail "without zenity: status $program_status, expected 2: $(cat "$work_dir/stderr")"
[ "$(cat "$work_dir/stderr")" = "quillmere-unsupported-device: $message" ] ||
  fail "without zenity: standard error is not the text once: $(cat "$work_dir/stderr")"
echo "without zenity: the text on standard error, status 2"
echo "PASS"
