#!/usr/bin/env bash
# Weston with two outputs side by side: the program covers exactly the first, its frame
# there with black bars, the second output still the compositor's own. Weston at output
# scale 2: the frame fills the output's physical pixels, scaled once by the compositor
# from the 640 x 480 frame (as the capture tool's frame scaled to the fitted rectangle
# at once), not drawn at half size and doubled. A click ends the program with 0 in both.
# Usage: wayland-compositor-outputs.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool import convert compare xwininfo

# Two outputs of 1280 x 800 on an X display of 2560 x 800; the screenshots the frame is
# looked for in are of the first output's.
start_nested_compositor 2560 800 weston --output-count=2
screen_width=1280
screenshot() { import -window root -crop 1280x800+0+0 +repage "$1"; }
locate_square
started_at="$(now_ms)"
start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
wait_for_frame 20 "$started_at"
check_frame "$shot"
import -window root -crop 1280x800+1280+0 +repage "$work_dir/second.png"
second_mean="$(convert "$work_dir/second.png" -colorspace gray -format '%[fx:mean*255]' info:)"
echo "the second output's mean grey: $second_mean"
at_least "$second_mean" 20 || fail "the second output is black (mean $second_mean): the program covers it too"
frame_shows_then_click_ends "$started_at"
[ ! -s "$work_dir/stderr" ] || fail "the program wrote on standard error: $(cat "$work_dir/stderr")"
stop_nested_compositor
unset -f screenshot
screenshot() { import -window root "$1"; }

# One output of 2560 x 1600 pixels at scale 2 (1280 x 800 in the compositor's units).
start_nested_compositor 2560 1600 weston --scale=2
locate_square
log="$work_dir/wayland.log"
xdotool mousemove 0 0
started_at="$(now_ms)"
start_wayland_program "$log" env WAYLAND_DEBUG=client "$bin_dir/quillmere"
wait_for_frame 20 "$started_at"
check_frame "$shot"
# The frame is placed in the compositor's units, 1067 x 800 of 1280 x 800, and shown in
# 2133 x 1600 pixels.
grep -q -- '-> wp_viewport@[0-9]*\.set_destination(1067, 800)' "$log" ||
  fail "no viewport scales the frame to 1067 x 800 units"
commits="$(grep -c -- '-> wl_surface@[0-9]*\.commit()' "$log")"
"$bin_dir/quillmere-capture" --frame "$commits" "$work_dir/capture.png"
square_crop="$((square_right - square_left))x$((square_bottom - square_top))"
convert "$shot" -crop "${square_crop}+${square_left}+${square_top}" +repage "$work_dir/screen-square.png"
# The screen's square against the captured frame scaled as given (ImageMagick's -resize
# arguments, applied in turn) to the fitted 2133 x 1600 pixels: the RMSE of full scale.
square_against_capture() {
  local resize steps=()
  for resize in "$@"; do steps+=(-filter Triangle -resize "$resize"); done
  convert "$work_dir/capture.png" "${steps[@]}" -crop "${square_crop}+$((square_left - 213))+${square_top}" +repage \
    "$work_dir/capture-square.png"
  { compare -metric RMSE "$work_dir/screen-square.png" "$work_dir/capture-square.png" null: 2>&1 || true; } |
    sed 's/.*(\(.*\)).*/\1/'
}
once="$(square_against_capture '2133x1600!')"
twice="$(square_against_capture '1067x800!' '2133x1600!')"
echo "at scale 2 the square against the captured frame scaled once: RMSE $once; scaled twice: $twice"
at_most "$once" 0.03 || fail "the square differs from the captured frame scaled once (RMSE $once)"
at_least "$twice" "$once" || fail "the square is nearer the frame scaled twice ($twice) than once ($once)"
xdotool mousemove $((screen_width / 2)) $((screen_height / 2)) sleep 0.1 click 1
wait_for_exit 5
[ "$program_status" -eq 0 ] || fail "the click ended the program with status $program_status"
echo "PASS"
