#!/usr/bin/env bash
# On an X server that can change its mode (Xorg on the dummy driver, started at
# 1024 x 768), the Windows program under Wine switches the display to 640 x 480 for its
# full-screen device and shows its frame there; a click ends it with status 0 and the
# display is back at 1024 x 768.
# Usage: mode-switch.sh BIN_DIR WINE_PREFIX [NATIVE_CAPTURE_TOOL]
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
bin_dir="$1" prefix="$2"
use_wine_prefix "$prefix"
skip_unless_installed xdotool import convert

start_dummy_xorg
[ "$(current_mode)" = 1024x768 ] || fail "the dummy server started at $(current_mode), not 1024x768"
install_windows_program "$bin_dir" heightmap.bmp texturemap.bmp
started_at="$(now_ms)"
start_windows_program "$prefix" "$work_dir/stderr"
wait_for_window 30
deadline=$(($(now_ms) + 20000))
while [ "$(current_mode)" != 640x480 ]; do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$work_dir/stderr")"
  [ "$(now_ms)" -lt "$deadline" ] || fail "the mode stayed $(current_mode)"
  sleep 0.05
done
echo "mode $(current_mode) after $(($(now_ms) - started_at)) ms"
screen_width=640 screen_height=480
locate_square
frame_shows_then_click_ends "$started_at" 30
[ "$(current_mode)" = 1024x768 ] || fail "the mode is $(current_mode) after the program's end, not 1024x768"
echo "mode $(current_mode) after the end"
