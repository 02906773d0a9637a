#!/usr/bin/env bash
# The Windows program under Wine on a 640 x 480 virtual display: full screen on Wine's
# Direct3D 8 at the mode it asks for, its frame shows the lit square on black, and the
# square equals the native capture tool's frame of the same light angle within the
# difference of the two devices' filtering (measured: RMSE 0.058 of full scale, mean
# difference 8 of 255 per channel, at the relief's steep edges, where the 4x dot product
# magnifies the filtered normals' rounding; the bounds below, RMSE 0.1 and mean 0.05).
# A click ends it with status 0. Its presents are counted from Wine's trace of d3d8, so
# that the frame on screen is known to lie between two counts.
# Usage: frame-and-click.sh BIN_DIR WINE_PREFIX NATIVE_CAPTURE_TOOL
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
take_arguments_with_native_capture "$@"
skip_unless_installed xdotool import convert compare

start_display 640 480
locate_square
install_windows_program "$bin_dir" heightmap.bmp texturemap.bmp
trace="$work_dir/trace"
started_at="$(now_ms)"
start_windows_program "$wine_prefix" "$trace" WINEDEBUG=trace+d3d8
wait_for_window 30
wait_for_frame 30 "$started_at"
echo "frame on screen after $first_frame_ms ms"
check_frame "$shot"

presents() { grep -c "d3d8_device_Present" "$trace" || true; }
before="$(presents)"
screenshot "$work_dir/counted.png"
after="$(presents)"
[ "$after" -gt 0 ] || fail "no present in Wine's trace"
# The frame shown was presented by a loop iteration between the two counts.
first=$((before > 2 ? before - 2 : 1))
count=$((after - first + 3))
"$capture" --frame "$first" --count "$count" "$work_dir/capture-%05d.png"
convert "$work_dir/counted.png" -crop 256x256+192+112 +repage "$work_dir/screen-square.png"
best=""
best_frame=""
for ((frame = first; frame < first + count; frame++)); do
  convert "$(printf "$work_dir/capture-%05d.png" "$frame")" -crop 256x256+192+112 +repage "$work_dir/capture-square.png"
  # compare ends with 1 where the pictures differ at all; its figure says by how much.
  difference="$({ compare -metric RMSE "$work_dir/screen-square.png" "$work_dir/capture-square.png" null: 2>&1 ||
    true; } | sed 's/.*(\(.*\)).*/\1/')"
  if [ -z "$best" ] || awk -v a="$difference" -v b="$best" 'BEGIN { exit !(a < b) }'; then
    best="$difference"
    best_frame="$frame"
  fi
done
convert "$(printf "$work_dir/capture-%05d.png" "$best_frame")" -crop 256x256+192+112 +repage "$work_dir/best.png"
mean="$({ compare -metric MAE "$work_dir/screen-square.png" "$work_dir/best.png" null: 2>&1 || true; } |
  sed 's/.*(\(.*\)).*/\1/')"
echo "presents $before..$after while the screen was read; the square against captured frame $best_frame:" \
  "RMSE $best, mean difference $mean of full scale"
at_most "$best" 0.1 || fail "the square differs from the captured frame (RMSE $best)"
at_most "$mean" 0.05 || fail "the square differs from the captured frame (mean difference $mean)"

xdotool mousemove $((screen_width / 2)) $((screen_height / 2)) sleep 0.1 click 1
# Without a window manager Wine waits two seconds for the destroyed window to go.
wait_for_exit 15
[ "$program_status" -eq 0 ] || fail "the click ended the program with status $program_status"
