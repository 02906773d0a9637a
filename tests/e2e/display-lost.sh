#!/usr/bin/env bash
# Losing the display while frames are drawn loses the device: the program reports
# D3DERR_DEVICELOST from Present in one line on standard error within moments, with
# Xlib's words for the loss after the code, shows a message box where a display remains,
# and ends with status 3. Three ways to lose it: the X server ends, another program
# kills the client's connection, another program destroys the window.
# Usage: display-lost.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
report="quillmere: IDirect3DDevice8::Present failed: 0x88760868 (D3DERR_DEVICELOST): "
report_pattern='quillmere: IDirect3DDevice8::Present failed: 0x88760868 \(D3DERR_DEVICELOST\): '
# Xlib's words for a broken connection, and for a window gone.
broken_connection='(X connection to :[0-9.]+ broken \(explicit kill or server shutdown\)|fatal IO error [0-9]+ \(.+\) on X server ":[0-9.]+")'
window_gone='Bad(Window \(invalid Window parameter\)|Drawable \(invalid Pixmap or Window parameter\))'

# Waits up to $1 seconds for the report line on the program's standard error.
wait_for_report() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    if grep -qF "$report" "$work_dir/stderr"; then return 0; fi
    sleep 0.05
  done
  fail "no report of the lost device within $1 s: $(cat "$work_dir/stderr")"
}

# Checks the end: status 3 and the report, with the cause that matches $2, as the only
# line.
check_reported_end() {
  [ "$program_status" -eq 3 ] || fail "$1: status $program_status, expected 3: $(cat "$work_dir/stderr")"
  local lines
  lines="$(wc -l <"$work_dir/stderr")"
  [ "$lines" -eq 1 ] && grep -qxE "$report_pattern$2" "$work_dir/stderr" ||
    fail "$1: standard error is not the one report with Xlib's words: $(cat "$work_dir/stderr")"
  echo "$1: $(cat "$work_dir/stderr")"
}

# The server ends: no display remains, so there is no box and the process ends at once.
skip_unless_installed xdotool xwininfo
start_display 1024 768
display_pid="${started_pids[-1]}"
start_program "$work_dir/stderr" "$bin_dir/quillmere"
wait_for_window 10
sleep 1
lost_at="$(now_ms)"
kill "$display_pid"
wait_for_exit 3
echo "server ended: status $program_status after $(($(now_ms) - lost_at)) ms"
check_reported_end "server ended" "$broken_connection"

# The window goes at another program's hand while the server stays: the report comes
# at once, then the box waits for its button.
for how in windowkill windowclose; do
  if [ "$how" = windowkill ]; then cause="$broken_connection"; else cause="$window_gone"; fi
  start_display 1024 768
  start_window_manager
  start_program "$work_dir/stderr" "$bin_dir/quillmere"
  wait_for_window 10
  sleep 1
  lost_at="$(now_ms)"
  xdotool "$how" "$program_window"
  wait_for_report 3
  echo "$how: reported after $(($(now_ms) - lost_at)) ms"
  wait_for_message_box 5 || fail "$how: no message box while the display remains"
  xdotool windowactivate --sync "$box" key --clearmodifiers Return
  wait_for_exit 5
  check_reported_end "$how" "$cause"
done
