#!/usr/bin/env bash
# A failure inside SDL reaches the program's report line in SDL's own words: with an EGL
# library that does not exist, a window for the OpenGL ES renderer the user names cannot
# be made, and the program reports it in one line; once its box is closed, it ends with
# status 3.
# Usage: sdl-failure-cause.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool xwininfo

start_display 1024 768
start_program "$work_dir/stderr" env SDL_VIDEO_X11_FORCE_EGL=1 SDL_VIDEO_EGL_DRIVER="$work_dir/no-such-egl.so" \
  SDL_RENDER_DRIVER=opengles2 "$bin_dir/quillmere"
wait_for_message_box 5 || fail "no message box within 5 s: $(cat "$work_dir/stderr")"
xdotool windowfocus --sync "$box" key Return
wait_for_exit 5
[ "$program_status" -eq 3 ] || fail "status $program_status, expected 3: $(cat "$work_dir/stderr")"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -le 1 ] && [ -s "$work_dir/stderr" ] ||
  fail "expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
grep -qE '^quillmere: IDesktop::CreateMainWindow failed: 0x80004005 \(E_FAIL\): .*EGL' "$work_dir/stderr" ||
  fail "the line does not carry SDL's words: $(cat "$work_dir/stderr")"
echo "standard error: $(cat "$work_dir/stderr")"
