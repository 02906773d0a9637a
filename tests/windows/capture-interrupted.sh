#!/usr/bin/env bash
# The Windows capture tool interrupted: Ctrl+C (SIGINT, which Wine hands the program as
# the console's event) during a long run of pictures ends it with 130, as on Linux, and
# the pictures it made anew are taken back, its temporary files among them; a picture it
# replaced stays, whole (the one before it is gone).
# Usage: capture-interrupted.sh BIN_DIR WINE_PREFIX [NATIVE_CAPTURE_TOOL]
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
bin_dir="$1" prefix="$2"
use_wine_prefix "$prefix"

out="$work_dir/out"
mkdir "$out"
echo "an earlier picture" >"$out/frame-000002.png"
# A shell without job control starts its background commands with SIGINT ignored.
start_program "$work_dir/stderr" env --default-signal=INT "$wine_run" "$prefix" "$bin_dir/quillmere-capture.exe" \
  --count 100000 "Z:$out/frame-%06d.png"
deadline=$(($(now_ms) + 30000))
while [ ! -e "$out/frame-000010.png" ]; do
  kill -0 "$program_pid" 2>/dev/null || fail "the capture ended before its tenth picture: $(cat "$work_dir/stderr")"
  [ "$(now_ms)" -lt "$deadline" ] || fail "no tenth picture within 30 s"
  sleep 0.05
done
kill -s INT "$program_pid"
wait_for_exit 30
[ "$program_status" -eq 130 ] || fail "the interrupted capture ended with status $program_status, expected 130"
left="$(cd "$out" && ls -A | tr '\n' ' ')"
[ "$left" = "frame-000002.png " ] || fail "the interrupted capture left: $left"
[ "$(head -c 4 "$out/frame-000002.png" | tail -c 3)" = PNG ] || fail "the replaced picture is no whole picture"
[ ! -s "$work_dir/stderr" ] || fail "the interrupted capture wrote: $(cat "$work_dir/stderr")"
