#!/usr/bin/env bash
# The capture tool's stream as an encoder reads it: ffmpeg reads a whole orbit (7200
# frames) from a pipe, frame for frame; reads 640 x 480 4:2:0 at 60 frames a second with
# the chroma siting and range the header names; and the luma of a stream's first frame
# is libyuv's conversion of that frame's PNG. A single frame is a stream too.
# Usage: capture-stream-read-by-ffmpeg.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed ffmpeg ffprobe
tool="$bin_dir/quillmere-capture"

# A whole orbit through a pipe, as the manual page shows it; ffmpeg says how many frames
# it read in its progress report.
start=$(date +%s%N)
"$tool" --count 7200 - | ffmpeg -nostdin -v error -i - -f null -progress "$work_dir/progress" -
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
frames="$(grep '^frame=' "$work_dir/progress" | tail -n 1 | cut -d= -f2)"
[ "$frames" -eq 7200 ] || fail "ffmpeg read $frames frames of the orbit, expected 7200"
echo "a whole orbit read by ffmpeg in $elapsed_ms ms"

for run in "--frame 1800 --count 3" "--frame 600"; do
  # shellcheck disable=SC2086
  "$tool" $run "$work_dir/stream.y4m"
  read -r first count <<<"$(sed -E 's/--frame ([0-9]+)( --count ([0-9]+))?/\1 \3/' <<<"$run")"
  count="${count:-1}"
  description="$(ffprobe -v error -count_frames -of default=noprint_wrappers=1 \
    -show_entries stream=width,height,pix_fmt,color_range,chroma_location,r_frame_rate,nb_read_frames \
    "$work_dir/stream.y4m")"
  expected="width=640
height=480
pix_fmt=yuv420p
color_range=tv
chroma_location=center
r_frame_rate=60/1
nb_read_frames=$count"
  [ "$description" = "$expected" ] || fail "$run: ffprobe describes the stream as
$description
expected
$expected"

  # The first frame's planes as ffmpeg decoded them, untouched; its luma comes first.
  ffmpeg -v error -i "$work_dir/stream.y4m" -frames:v 1 -f rawvideo -pix_fmt yuv420p -y "$work_dir/first.yuv"
  head -c $((640 * 480)) "$work_dir/first.yuv" >"$work_dir/first-luma"
  "$tool" --frame "$first" "$work_dir/first.png"
  "$bin_dir/quillmere-png-luma" "$work_dir/first.png" "$work_dir/expected-luma"
  cmp -s "$work_dir/first-luma" "$work_dir/expected-luma" ||
    fail "$run: the first frame's luma as ffmpeg read it is not libyuv's conversion of frame $first"
  echo "$run: $count frames, the first one's luma equal to its PNG's"
done
