#!/usr/bin/env bash
# X screens of 30, 16 and 15 bits show the frame as one of 24 bits does (converted into
# the window's surface, or at 30 bits, where SDL gives none, into the window's own
# pixels), and a click ends the program with status 0.
# Usage: x-display-depths.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

for depth in 30 16 15; do
  echo "depth $depth:"
  start_display 1024 768 "$depth"
  display_pid="${started_pids[-1]}"
  show_frame_then_end_with_click "$bin_dir"
  [ ! -s "$work_dir/stderr" ] || fail "at $depth bits the program wrote on standard error: $(cat "$work_dir/stderr")"
  # The next depth on a server of its own.
  kill "$display_pid"
  wait "$display_pid" 2>/dev/null || true
done
echo "PASS"
