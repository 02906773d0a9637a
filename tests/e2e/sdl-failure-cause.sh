#!/usr/bin/env bash
# A failure inside SDL reaches the program's report line in SDL's own words: SDL's
# display-less driver has no OpenGL, so a window for the OpenGL renderer the user names
# cannot be made, and the program ends with status 3 and one line that says why.
# Usage: sdl-failure-cause.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=opengl "$bin_dir/quillmere" \
  2>"$work_dir/stderr" || status=$?
[ "$status" -eq 3 ] || fail "status $status, expected 3: $(cat "$work_dir/stderr")"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
grep -qE '^quillmere: IDesktop::CreateMainWindow failed: 0x80004005 \(E_FAIL\): .*OpenGL' "$work_dir/stderr" ||
  fail "the line does not carry SDL's words: $(cat "$work_dir/stderr")"
echo "standard error: $(cat "$work_dir/stderr")"
