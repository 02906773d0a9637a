#!/usr/bin/env bash
# The program's own Wayland desktop, on what it alone handles: the interrupt and
# terminate signals end it by the signal (130, 143) with nothing on standard error; a
# launcher's activation token is handed to the compositor for the window, on mutter
# (which offers activation; Weston 10 does not) and the frame still shows; and a button
# held while the pointer moves is one click when it is let go over the window.
# Usage: wayland-desktop-events.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool import convert

start_nested_compositor 1280 800
locate_square
for signal in INT TERM; do
  started_at="$(now_ms)"
  start_wayland_program "$work_dir/stderr" env --default-signal=INT "$bin_dir/quillmere"
  wait_for_frame 20 "$started_at"
  kill -s "$signal" "$program_pid"
  wait_for_exit 5
  expected=$((128 + $(kill -l "$signal")))
  [ "$program_status" -eq "$expected" ] || fail "SIG$signal ended the program with $program_status, not $expected"
  [ ! -s "$work_dir/stderr" ] || fail "SIG$signal: the program wrote on standard error: $(cat "$work_dir/stderr")"
  echo "SIG$signal: status $program_status"
done

# Pressed, moved a long way, let go: one click, status 0.
started_at="$(now_ms)"
start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
wait_for_frame 20 "$started_at"
xdotool mousemove 100 100 sleep 0.1 mousedown 1 sleep 0.1 mousemove 1100 700 sleep 0.1 mousemove 640 400 sleep 0.1 mouseup 1
wait_for_exit 5
[ "$program_status" -eq 0 ] || fail "the held button ended the program with status $program_status"
stop_nested_compositor

if ! part_can_run_with mutter || ! part_can_run_with dbus-run-session; then
  echo "PASS (activation not tried: mutter is not installed)"
  exit 0
fi
start_nested_compositor 1280 800 mutter
locate_square
token="quillmere-e2e-token-$$"
started_at="$(now_ms)"
start_wayland_program "$work_dir/stderr" env WAYLAND_DEBUG=client XDG_ACTIVATION_TOKEN="$token" "$bin_dir/quillmere"
frame_shows_then_click_ends "$started_at"
grep -q "xdg_activation_v1@[0-9]*\.activate(\"$token\", wl_surface@[0-9]*)" "$work_dir/stderr" ||
  fail "the launcher's token was not handed to the compositor"
echo "the token went to the compositor: $(grep -o 'xdg_activation_v1@[0-9]*\.activate([^)]*)' "$work_dir/stderr")"
echo "PASS"
