#!/usr/bin/env bash
# The capture tool's command line as its user meets it: --help prints the usage on
# standard output and ends with 0; --device direct3d8 is a usage error outside the Windows
# build; a normal map named as the frame's own file, here through a link, is a usage error
# that writes nothing; a failed write gives one line on standard error, ends with 1 and
# leaves no file, of the frame or of the normal map.
# Then every line headed by the tool's name; the runs of pictures and streams and the
# bad counts; a closed pipe, a file size limit, outputs over the inputs, concurrent and
# killed captures, a terminated run, the progress line, and a full file system.
# Usage: capture-command-line.sh CAPTURE_TOOL
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
tool="$(realpath "$1")"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-capture.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

status=0
"$tool" --help >"$work_dir/stdout" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 0 ] || fail "--help ended with status $status"
grep -q '^usage: quillmere-capture ' "$work_dir/stdout" || fail "--help printed no usage: $(cat "$work_dir/stdout")"
[ ! -s "$work_dir/stderr" ] || fail "--help wrote to standard error: $(cat "$work_dir/stderr")"

# The system's own Direct3D 8 is the Windows build's alone: asked for here, it is a usage
# error with its reason.
status=0
"$tool" --device direct3d8 "$work_dir/frame.png" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 2 ] || fail "--device direct3d8 ended with status $status, expected 2"
grep -q "^quillmere-capture: --device direct3d8 draws with the system's own Direct3D 8, which only the Windows build" \
  "$work_dir/stderr" || fail "no reason given for --device direct3d8: $(cat "$work_dir/stderr")"
[ ! -e "$work_dir/frame.png" ] || fail "the refused capture wrote the frame"

ln -s frame.png "$work_dir/link.png"
status=0
"$tool" --normal-map "$work_dir/link.png" "$work_dir/frame.png" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 2 ] || fail "the normal map over the frame ended with status $status, expected 2"
grep -q -- '--normal-map' "$work_dir/stderr" || fail "no reason given: $(cat "$work_dir/stderr")"
[ ! -e "$work_dir/frame.png" ] || fail "the refused capture wrote the frame"

# Files may grow to 512 bytes, far short of a frame; the signal that would end the tool
# when a write goes past that is ignored, so that the write fails instead.
status=0
(
  trap '' XFSZ
  ulimit -f 1
  exec "$tool" "$work_dir/frame.png"
) 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 1 ] || fail "the failed write ended with status $status, expected 1"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
[ ! -e "$work_dir/frame.png" ] || fail "the failed write left its file"
echo "a failed write: $(cat "$work_dir/stderr")"

# The frame cannot be written (its folder does not exist) after the normal map was: the
# run fails and leaves neither file.
status=0
"$tool" --normal-map "$work_dir/normal-map.png" "$work_dir/no-such-folder/frame.png" 2>"$work_dir/stderr" ||
  status=$?
[ "$status" -eq 1 ] || fail "the failed frame write ended with status $status, expected 1"
[ ! -e "$work_dir/normal-map.png" ] || fail "the failed run left the normal map behind"
echo "a failed frame after the normal map: $(cat "$work_dir/stderr")"

# The normal map cannot be written: the run fails before the frame is written.
status=0
"$tool" --normal-map "$work_dir/no-such-folder/normal-map.png" "$work_dir/frame.png" 2>"$work_dir/stderr" ||
  status=$?
[ "$status" -eq 1 ] || fail "the failed normal-map write ended with status $status, expected 1"
[ ! -e "$work_dir/frame.png" ] || fail "the failed run left the frame behind"
echo "a failed normal map: $(cat "$work_dir/stderr")"

# Every line the tool writes on standard error is headed by its name, the program's own
# set-up line among them.
mkdir "$work_dir/no-pictures"
status=0
"$tool" --assets "$work_dir/no-pictures" "$work_dir/frame.png" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 1 ] || fail "a failed set-up ended with status $status, expected 1"
grep -q -v '^quillmere-capture: ' "$work_dir/stderr" && fail "a line not headed by the tool: $(cat "$work_dir/stderr")"
status=0
"$tool" --count 2 "$work_dir/frame.png" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 2 ] || fail "a count without a numbered name ended with status $status, expected 2"
grep -q -v '^quillmere-capture: ' "$work_dir/stderr" && fail "a line not headed by the tool: $(cat "$work_dir/stderr")"

# The runs: each numbered picture is the same file as that frame captured alone; a stream
# holds its header and whole frames; a bad count is a usage error that writes nothing.
frame_bytes=$((6 + 640 * 480 * 3 / 2))
stream_header='YUV4MPEG2 W640 H480 F60:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED'
mkdir "$work_dir/runs"
while IFS='|' read -r arguments expected_status expected; do
  rm -rf "$work_dir/runs" && mkdir "$work_dir/runs"
  status=0
  # shellcheck disable=SC2086
  (cd "$work_dir/runs" && "$tool" $arguments >"$work_dir/stdout" 2>"$work_dir/stderr") || status=$?
  [ "$status" -eq "$expected_status" ] ||
    fail "$arguments ended with status $status, expected $expected_status: $(cat "$work_dir/stderr")"
  case "$expected" in
    pictures:*)
      read -r first last <<<"${expected#pictures:}"
      listed="$(ls -A "$work_dir/runs" | tr '\n' ' ')"
      wanted="$(for ((frame = first; frame <= last; frame++)); do printf 'orbit-%05d.png ' "$frame"; done)"
      [ "$listed" = "$wanted" ] || fail "$arguments wrote [$listed], expected [$wanted]"
      for frame in "$first" "$last"; do
        "$tool" --frame "$frame" "$work_dir/single.png"
        cmp -s "$work_dir/single.png" "$(printf '%s/runs/orbit-%05d.png' "$work_dir" "$frame")" ||
          fail "$arguments: frame $frame is not the frame captured alone"
      done
      ;;
    stream:*)
      read -r file frames <<<"${expected#stream:}"
      [ "$file" = "-" ] && file="$work_dir/stdout" || file="$work_dir/runs/$file"
      [ "$(head -n 1 "$file")" = "$stream_header" ] || fail "$arguments: the stream's header is $(head -n 1 "$file")"
      size=$(stat -c %s "$file")
      [ "$size" -eq $((${#stream_header} + 1 + frames * frame_bytes)) ] ||
        fail "$arguments: the stream holds $size bytes, not $frames frames"
      for ((frame = 0; frame < frames; frame++)); do
        at=$((${#stream_header} + 1 + frame * frame_bytes + 1))
        [ "$(tail -c +"$at" "$file" | head -c 5)" = FRAME ] || fail "$arguments: frame $frame has no FRAME header"
      done
      ;;
    nothing)
      [ -z "$(ls -A "$work_dir/runs")" ] || fail "$arguments wrote $(ls -A "$work_dir/runs")"
      [ ! -s "$work_dir/stdout" ] || fail "$arguments wrote on standard output"
      ;;
  esac
  echo "$arguments: status $status, $expected"
done <<'RUNS'
--count 3 orbit-%05d.png|0|pictures:1 3
--frame 1799 --count 3 orbit-%05d.png|0|pictures:1799 1801
--frame 600 orbit-%05d.png|0|pictures:600 600
--count 5 -|0|stream:- 5
--frame 7200 --count 2 orbit.y4m|0|stream:orbit.y4m 2
--frame 600 frame.y4m|0|stream:frame.y4m 1
--frame 999999 --count 2 -|0|stream:- 2
--count 0 -|2|nothing
--count -1 -|2|nothing
--count 1x -|2|nothing
--count 1000001 -|2|nothing
--frame 999999 --count 3 -|2|nothing
--count 2 frame.png|2|nothing
--count 2 orbit-%d-%d.png|2|nothing
--count|2|nothing
RUNS

# A stream whose reader has gone ends with 1 and one line, not by SIGPIPE (141).
status=0
{ "$tool" --count 7200 - 2>"$work_dir/stderr" || echo $? >"$work_dir/status"; } | head -c 10 >/dev/null
status="$(cat "$work_dir/status" 2>/dev/null || echo 0)"
[ "$status" -eq 1 ] || fail "a stream into a closed pipe ended with status $status, expected 1"
[ "$(wc -l <"$work_dir/stderr")" -eq 1 ] || fail "expected one line, got: $(cat "$work_dir/stderr")"
echo "a stream into a closed pipe: $(cat "$work_dir/stderr")"

# A file size limit without the signal ignored: a failure with its cause, the old file kept.
echo keep >"$work_dir/keep.png"
status=0
(ulimit -f 10 && exec "$tool" "$work_dir/keep.png") 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 1 ] || fail "a write past the file size limit ended with status $status, expected 1"
grep -q 'file size limit' "$work_dir/stderr" || fail "no cause given: $(cat "$work_dir/stderr")"
[ "$(cat "$work_dir/keep.png")" = keep ] || fail "the write past the file size limit replaced the old file"

# An output named as one of the pictures the capture reads, directly, through ".." or a
# link, is a usage error that leaves the picture as it was.
mkdir "$work_dir/assets"
cp "$(dirname "$tool")/heightmap.bmp" "$(dirname "$tool")/texturemap.bmp" "$work_dir/assets/"
ln -s assets/texturemap.bmp "$work_dir/colour.png"
for arguments in "$work_dir/assets/heightmap.bmp" "$work_dir/assets/../assets/texturemap.bmp" "$work_dir/colour.png" \
  "--normal-map $work_dir/assets/heightmap.bmp $work_dir/frame.png"; do
  status=0
  # shellcheck disable=SC2086
  "$tool" --assets "$work_dir/assets" $arguments 2>"$work_dir/stderr" || status=$?
  [ "$status" -eq 2 ] || fail "$arguments over an input ended with status $status, expected 2"
  grep -q 'a picture the capture reads' "$work_dir/stderr" || fail "no reason given: $(cat "$work_dir/stderr")"
done
cmp -s "$work_dir/assets/heightmap.bmp" "$(dirname "$tool")/heightmap.bmp" || fail "the height picture changed"
cmp -s "$work_dir/assets/texturemap.bmp" "$(dirname "$tool")/texturemap.bmp" || fail "the colour picture changed"
[ ! -e "$work_dir/frame.png" ] || fail "the refused capture wrote the frame"

# Four captures at once to one name, two of frame 1 and two of frame 1800, some killed
# while they run: the name always holds one of the two frames, whole, and a killed
# capture leaves no temporary file beside it where the file system has unnamed files.
mkdir "$work_dir/shared"
"$tool" --frame 1 "$work_dir/frame-1.png"
"$tool" --frame 1800 "$work_dir/frame-1800.png"
for round in $(seq 1 15); do
  pids=()
  for frame in 1 1800 1 1800; do
    "$tool" --frame "$frame" "$work_dir/shared/frame.png" 2>/dev/null &
    pids+=($!)
  done
  kill -KILL "${pids[$((round % 4))]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  if [ -e "$work_dir/shared/frame.png" ]; then
    cmp -s "$work_dir/shared/frame.png" "$work_dir/frame-1.png" ||
      cmp -s "$work_dir/shared/frame.png" "$work_dir/frame-1800.png" ||
      fail "round $round: the shared name holds neither frame whole"
  fi
done
if python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY))' "$work_dir/shared" \
  2>/dev/null; then
  [ "$(ls -A "$work_dir/shared")" = frame.png ] || fail "the killed captures left $(ls -A "$work_dir/shared")"
fi
echo "concurrent and killed captures to one name: each round left one frame whole"

# A run ended by the terminate signal takes back the pictures it made and ends by it (143).
mkdir "$work_dir/interrupted"
"$tool" --count 100000 "$work_dir/interrupted/orbit-%06d.png" 2>/dev/null &
pid=$!
for _ in $(seq 1 200); do
  [ -n "$(ls -A "$work_dir/interrupted")" ] && break
  sleep 0.05
done
[ -n "$(ls -A "$work_dir/interrupted")" ] || fail "the run wrote no picture within 10 s"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 143 ] || fail "the terminated run ended with status $status, expected 143"
[ -z "$(ls -A "$work_dir/interrupted")" ] || fail "the terminated run left $(ls -A "$work_dir/interrupted" | head -n 3)"

# A stream ended by the terminate signal never takes the place of the file it was to
# replace, nor leaves its temporary file beside it.
mkdir "$work_dir/stopped-stream"
echo old >"$work_dir/stopped-stream/orbit.y4m"
"$tool" --count 100000 "$work_dir/stopped-stream/orbit.y4m" 2>/dev/null &
pid=$!
for _ in $(seq 1 200); do
  [ "$(du -s "$work_dir/stopped-stream" | cut -f1)" -gt 1024 ] && break
  sleep 0.05
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 143 ] || fail "the terminated stream ended with status $status, expected 143"
[ "$(ls -A "$work_dir/stopped-stream")" = orbit.y4m ] || fail "left behind: $(ls -A "$work_dir/stopped-stream")"
[ "$(cat "$work_dir/stopped-stream/orbit.y4m")" = old ] || fail "the terminated stream replaced the old file"

# On a terminal a run shows a progress line rewritten in place, headed as every line is;
# into a file it writes nothing at all.
if command -v script >/dev/null; then
  script -q -e -c "$tool --count 30 $work_dir/runs/orbit-%05d.png" /dev/null >"$work_dir/terminal"
  grep -q $'\rquillmere-capture: 30 of 30 frames (100%)' "$work_dir/terminal" ||
    fail "no progress line on a terminal: $(cat -v "$work_dir/terminal")"
fi
"$tool" --count 30 "$work_dir/runs/orbit-%05d.png" 2>"$work_dir/stderr"
[ ! -s "$work_dir/stderr" ] || fail "a run wrote into a file: $(cat "$work_dir/stderr")"

# A full file system (a 64 KiB tmpfs, where the system lets this test mount one): an
# existing frame, an existing normal map and a link's target all keep what they held.
full_fs_check() {
  local folder="$1"
  echo old >"$folder/keep.png"
  echo old >"$folder/normal-map.png"
  ln -s "$folder/keep.png" "$work_dir/full-link.png"
  local status=0
  "$tool" --normal-map "$folder/normal-map.png" "$folder/keep.png" 2>/dev/null || status=$?
  [ "$status" -eq 1 ] || fail "a capture onto a full file system ended with status $status, expected 1"
  status=0
  "$tool" "$work_dir/full-link.png" 2>/dev/null || status=$?
  [ "$status" -eq 1 ] || fail "a capture through a link onto a full file system ended with status $status"
  [ -L "$work_dir/full-link.png" ] || fail "the link is gone"
  [ "$(cat "$folder/keep.png")" = old ] && [ "$(cat "$folder/normal-map.png")" = old ] ||
    fail "a file on the full file system changed"
  [ "$(ls -A "$folder" | tr '\n' ' ')" = "keep.png normal-map.png " ] || fail "left behind: $(ls -A "$folder")"
  rm "$work_dir/full-link.png"
}
mkdir "$work_dir/full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$work_dir/full" 2>/dev/null; then
  trap 'umount "$work_dir/full" 2>/dev/null || true; rm -rf "$work_dir"' EXIT
  full_fs_check "$work_dir/full"
  umount "$work_dir/full"
  trap 'rm -rf "$work_dir"' EXIT
  echo "a full file system: every file kept"
else
  echo "a full file system: not checked, this test may not mount a tmpfs"
fi
