#!/usr/bin/env bash
# A device without the dot-product blend is refused with a message box and status 2. SDL
# shows a box on Wayland through zenity; where none is installed no box can be shown,
# and the text reaches standard error once, as the one line there.
# Usage: wayland-message-box.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
if command -v zenity >/dev/null 2>&1; then
  echo "SKIP: zenity is installed, so the box shows and waits for its button; this test checks the text where no box can be shown"
  exit "$e2e_skip_status"
fi
# Headed, as every line on standard error, by the name of the executable that wrote it.
text="quillmere-unsupported-device: Your Primary Hardware device does not support Dot Product 3 bump-mapping, exiting."

start_nested_compositor 1024 768
start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere-unsupported-device"
wait_for_exit 10
[ "$program_status" -eq 2 ] || fail "status $program_status, expected 2: $(cat "$work_dir/stderr")"
[ "$(cat "$work_dir/stderr")" = "$text" ] || fail "standard error is not the text once: $(cat "$work_dir/stderr")"
echo "PASS"
