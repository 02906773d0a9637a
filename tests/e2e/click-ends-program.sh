#!/usr/bin/env bash
# The demonstration under a window manager: its window appears, the screen shows the lit,
# textured square on black, and a click ends it with status 0.
# Usage: click-ends-program.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

# A screen wider than the frame's aspect, so the presenter adds bars at the sides.
start_display 1280 800
start_window_manager
show_frame_then_end_with_click "$bin_dir"
