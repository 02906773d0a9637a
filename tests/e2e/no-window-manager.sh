#!/usr/bin/env bash
# Without a window manager the frame still shows, and a click still ends the program.
# Usage: no-window-manager.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

start_display 1024 768
show_frame_then_end_with_click "$bin_dir"
