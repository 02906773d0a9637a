#!/usr/bin/env bash
# On a device without the dot-product blend (a double of the Direct3D object) the
# program on the Windows desktop shows its box under Wine, titled "Quillmere", and ends
# with status 2 once the box's OK button is pressed (by its Return key).
# Usage: unsupported-device-box.sh BIN_DIR WINE_PREFIX [NATIVE_CAPTURE_TOOL]
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
bin_dir="$1" prefix="$2"
use_wine_prefix "$prefix"
skip_unless_installed xdotool xwininfo

# The box's window, or nothing.
box_window() { xwininfo -root -tree | awk '/"Quillmere"/ && !found { print $1; found = 1 }'; }

start_display 640 480
start_program "$work_dir/stderr" "$wine_run" "$prefix" "$bin_dir/quillmere-unsupported-device.exe"
box=""
for ((tries = 0; tries < 300; tries++)); do
  box="$(box_window)"
  [ -z "$box" ] || break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended without a box: $(cat "$work_dir/stderr")"
  sleep 0.1
done
[ -n "$box" ] || fail "no box titled Quillmere within 30 s"
# The box is modal: the program waits in it until it is dismissed.
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the program ended while its box was open"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key --window "$box" Return
wait_for_exit 15
[ "$program_status" -eq 2 ] || fail "status $program_status after the box, expected 2: $(cat "$work_dir/stderr")"
echo "the box titled Quillmere shown, dismissed; status $program_status"
