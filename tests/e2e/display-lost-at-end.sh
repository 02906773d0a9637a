#!/usr/bin/env bash
# An X server that goes while the program ends after a click: the end is not held up, and
# it ends with the status of the click's orderly end and the program's one line that the
# display went meanwhile, never Xlib's line or its status. The server is stopped as the
# click reaches it, so that the program waits for it while closing its window, and ended
# moments later. Without pointer capture (SDL's round trip at each button) nothing waits
# on the server before the end.
# Usage: display-lost-at-end.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool

# One try: a display, the program on it, the click, the server stopped and ended.
try_click_as_the_server_goes() {
  start_display 1024 768
  display_pid="${started_pids[-1]}"
  start_program "$work_dir/stderr" env SDL_MOUSE_AUTO_CAPTURE=0 "$bin_dir/quillmere"
  wait_for_window 10
  sleep 1
  xdotool mousemove 512 384 mousedown 1
  sleep 0.3
  xdotool mouseup 1
  kill -STOP "$display_pid"
  clicked_at="$(now_ms)"
  sleep 0.5
  kill -KILL "$display_pid"
  wait "$display_pid" 2>/dev/null || true
  wait_for_exit 5
}

# Where the program is slow (under an emulator, on a loaded machine) the click may still
# be unread when the server stops, and the frame's present meets the loss first: a lost
# device, right for that case but not the one tested here, so the try is made again.
lost_while_drawing='quillmere: IDirect3DDevice8::Present failed: 0x88760868 (D3DERR_DEVICELOST): '
for ((tries = 1; ; tries++)); do
  try_click_as_the_server_goes
  [ "$program_status" -eq 3 ] && [ "$tries" -lt 8 ] && grep -qF "$lost_while_drawing" "$work_dir/stderr" || break
  echo "try $tries: the click was unread when the server stopped: $(cat "$work_dir/stderr")"
done
elapsed=$(($(now_ms) - clicked_at))
expected="quillmere: the display went away as the program ended: X connection to $DISPLAY broken (explicit kill or server shutdown)"
[ "$program_status" -eq 0 ] || fail "status $program_status, expected 0: $(cat "$work_dir/stderr")"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -eq 1 ] && grep -qxF "$expected" "$work_dir/stderr" ||
  fail "standard error is not the one line \"$expected\": $(cat "$work_dir/stderr")"
echo "status 0 after $elapsed ms: $(cat "$work_dir/stderr")"
