#!/usr/bin/env bash
# The compositor ends while frames are drawn: the device is lost, the program reports
# D3DERR_DEVICELOST from Present in one line on standard error, shows no box (no display
# remains) and ends with status 3 within moments.
# Usage: wayland-compositor-lost.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed import convert
report="quillmere: IDirect3DDevice8::Present failed: 0x88760868 (D3DERR_DEVICELOST)"

# On Weston, GNOME's mutter and KDE's kwin, each nested on Xvfb.
for compositor in weston mutter kwin; do
  start_nested_compositor 1024 768 "$compositor"
  locate_square
  started_at="$(now_ms)"
  start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
  wait_for_frame 20 "$started_at"
  lost_at="$(now_ms)"
  kill "$compositor_pid"
  wait_for_exit 3
  echo "$compositor ended: status $program_status after $(($(now_ms) - lost_at)) ms"
  [ "$program_status" -eq 3 ] || fail "status $program_status, expected 3: $(cat "$work_dir/stderr")"
  [ "$(cat "$work_dir/stderr")" = "$report" ] || fail "standard error is not the one report: $(cat "$work_dir/stderr")"
  stop_nested_compositor
done
echo "PASS"
