#!/usr/bin/env bash
# The Windows capture tool's frames 1, 600, 1800 and 3600 from Wine's Direct3D 8 (full
# screen on a 640 x 480 virtual display, each read from the back buffer before its
# present) against the same tool's frames of the software device, which are the native
# tool's pixel for pixel. Measured per channel (red, green, blue) over the whole frame:
# mean differences 0.9-1.2, 0.7-1.1 and 0.5-0.8 of 255, at most 95, and 0.3-1.1%,
# 0.1-0.9% and 0-0.4% of the pixels differing by more than 32, at the relief's steep
# edges, where the dot product magnifies the two devices' filtering of the normal map
# fourfold. The bounds, kept from the frames read off the screen before: a mean of 3 and
# 2.5% beyond 32, in every channel.
# Usage: frames-against-software.sh BIN_DIR WINE_PREFIX NATIVE_CAPTURE_TOOL
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
take_arguments_with_native_capture "$@"
skip_unless_installed convert compare
frames=(1 600 1800 3600)

start_display 640 480
for frame in "${frames[@]}"; do
  for device in direct3d8 software; do
    status=0
    "$wine_run" "$wine_prefix" "$bin_dir/quillmere-capture.exe" --device "$device" --frame "$frame" \
      "Z:$work_dir/$device-$frame.png" 2>"$work_dir/stderr" || status=$?
    [ "$status" -eq 0 ] || fail "the $device capture of frame $frame ended with status $status: $(cat "$work_dir/stderr")"
  done
done
# The Windows tool's software device is the native one's.
expect_native_frame_600 "$work_dir/software-600.png" "the Windows tool's software device"

for frame in "${frames[@]}"; do
  convert "$work_dir/direct3d8-$frame.png" "$work_dir/software-$frame.png" -compose difference -composite \
    "$work_dir/difference-$frame.png"
  # Per channel: the largest difference, the mean, and the share above 32 (of 255).
  figures="$(convert "$work_dir/difference-$frame.png" -separate \
    -format '%[fx:maxima*255] %[fx:mean*255]\n' info: | tr '\n' ' ')"
  over="$(convert "$work_dir/difference-$frame.png" -separate -threshold 12.55% \
    -format '%[fx:mean*100]\n' info: | tr '\n' ' ')"
  echo "frame $frame, per channel (red green blue): largest and mean difference $figures;" \
    "percent of pixels beyond 32: $over"
  read -r _ red_mean _ green_mean _ blue_mean <<<"$figures"
  for mean in "$red_mean" "$green_mean" "$blue_mean"; do
    at_most "$mean" 3 || fail "frame $frame: a channel's mean difference is $mean of 255"
  done
  for share in $over; do
    at_most "$share" 2.5 || fail "frame $frame: $share% of the pixels differ by more than 32 in a channel"
  done
done
