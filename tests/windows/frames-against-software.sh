#!/usr/bin/env bash
# The program's frames 1, 600, 1800 and 3600 on Wine's Direct3D 8, read off a 640 x 480
# virtual display while the program is held after each, against the native capture
# tool's frames of the software device. Measured per channel (red, green, blue) over the
# whole frame: mean differences 1.9-2.1, 1.7-1.9 and 1.3-1.5 of 255, and 0.9-1.8%, 0.7-1.5%
# and 0.4-1.0% of the pixels differing by more than 32; the square's mean differences are
# 10, 9 and 7, at the relief's steep edges, where the dot product magnifies the two devices'
# filtering of the normal map fourfold, and at the light's point, which the two draw apart (255
# there). The bounds: a mean of 3 and 2.5% beyond 32, in every channel.
# Usage: frames-against-software.sh BIN_DIR WINE_PREFIX NATIVE_CAPTURE_TOOL
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
bin_dir="$1" prefix="$2" capture="$3"
use_wine_prefix "$prefix"
skip_unless_installed import convert
[ -x "$capture" ] || fail "no native capture tool at '$capture' (scripts/cross-build.sh windows builds one)"
frames=(1 600 1800 3600)

start_display 640 480
signals="$work_dir/signals"
mkdir "$signals"
start_program "$work_dir/stderr" "$wine_run" "$prefix" "$bin_dir/quillmere-held-frames.exe" "Z:$signals" "${frames[@]}"
for frame in "${frames[@]}"; do
  deadline=$(($(now_ms) + 30000))
  while [ ! -e "$signals/shown-$frame" ]; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before frame $frame: $(cat "$work_dir/stderr")"
    [ "$(now_ms)" -lt "$deadline" ] || fail "frame $frame not shown within 30 s"
    sleep 0.02
  done
  screenshot "$work_dir/screen-$frame.png"
  touch "$signals/read-$frame"
done
wait_for_exit 15
[ "$program_status" -eq 0 ] || fail "the program ended with status $program_status: $(cat "$work_dir/stderr")"

for frame in "${frames[@]}"; do
  "$capture" --frame "$frame" "$work_dir/software-$frame.png"
  convert "$work_dir/screen-$frame.png" "$work_dir/software-$frame.png" -compose difference -composite \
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
