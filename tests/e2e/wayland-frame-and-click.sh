#!/usr/bin/env bash
# On a Wayland compositor with a seat (Weston, GNOME's mutter and KDE's kwin, each nested
# on Xvfb), the program shows the lit square scaled to the output with black bars, and a
# click through the compositor ends it with status 0 and nothing on standard error.
# Usage: wayland-frame-and-click.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool import convert

for compositor in weston mutter kwin; do
  start_nested_compositor 1280 800 "$compositor"
  locate_square
  started_at="$(now_ms)"
  start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
  echo "on $compositor:"
  frame_shows_then_click_ends "$started_at"
  [ ! -s "$work_dir/stderr" ] || fail "on $compositor the program wrote on standard error: $(cat "$work_dir/stderr")"
  stop_nested_compositor
done
echo "PASS"
