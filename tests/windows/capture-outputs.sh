#!/usr/bin/env bash
# The Windows capture tool's files: a picture over an existing file replaces it whole, a
# run of numbered pictures under a name beyond ASCII leaves each picture and no temporary
# file, a missing folder and a folder as OUT fail with one line each and status 1, a
# stream is a usage error (status 2) with its reason, and the software device's frame is
# the native tool's.
# Usage: capture-outputs.sh BIN_DIR WINE_PREFIX NATIVE_CAPTURE_TOOL
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
take_arguments_with_native_capture "$@"
skip_unless_installed compare

tool="$bin_dir/quillmere-capture.exe"
out="$work_dir/Bilder ü"
mkdir "$out"
# Runs the tool under Wine; its status in run_status, its standard error in $work_dir/stderr.
run_tool() {
  run_status=0
  "$wine_run" "$wine_prefix" "$tool" "$@" 2>"$work_dir/stderr" || run_status=$?
}

echo "an earlier file" >"$out/frame.png"
run_tool --frame 600 "Z:$out/frame.png"
[ "$run_status" -eq 0 ] || fail "the capture over a file ended with status $run_status: $(cat "$work_dir/stderr")"
expect_native_frame_600 "$out/frame.png" "the capture over a file"

run_tool --count 3 "Z:$out/örbit-%02d.png"
[ "$run_status" -eq 0 ] || fail "the numbered run ended with status $run_status: $(cat "$work_dir/stderr")"
left="$(cd "$out" && ls -A | tr '\n' ' ')"
[ "$left" = "frame.png örbit-01.png örbit-02.png örbit-03.png " ] || fail "the numbered run left: $left"

for target in "Z:$work_dir/missing/frame.png" "Z:$out"; do
  run_tool "$target"
  [ "$run_status" -eq 1 ] || fail "the capture into $target ended with status $run_status, expected 1"
  [ "$(wc -l <"$work_dir/stderr")" -eq 1 ] && grep -q "^quillmere-capture: .*could not be created" "$work_dir/stderr" ||
    fail "the capture into $target said: $(cat "$work_dir/stderr")"
done
[ "$(cd "$out" && ls -A | wc -l)" -eq 4 ] || fail "a failed capture left a file: $(cd "$out" && ls -A)"

run_tool "Z:$out/orbit.y4m"
[ "$run_status" -eq 2 ] || fail "a stream ended with status $run_status, expected 2"
grep -q "^quillmere-capture: this build writes no YUV4MPEG2 streams" "$work_dir/stderr" ||
  fail "a stream was refused without its reason: $(cat "$work_dir/stderr")"
[ ! -e "$out/orbit.y4m" ] || fail "the refused stream was written"
