#!/usr/bin/env bash
# The program started through a link on PATH, from another folder, finds its pictures in
# the folder where it really lies: its frame shows, and a click ends it with status 0.
# Usage: program-through-link.sh BIN_DIR
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
source "$(dirname "$0")/../e2e/e2e-lib.sh"
bin_dir="$(cd "$1" && pwd)"

mkdir "$work_dir/path" "$work_dir/elsewhere"
ln -s "$bin_dir/quillmere" "$work_dir/path/quillmere"
cd "$work_dir/elsewhere"
export PATH="$work_dir/path:$PATH"
[ "$(command -v quillmere)" = "$work_dir/path/quillmere" ] || fail "PATH finds $(command -v quillmere), not the link"

start_display 1280 800
start_window_manager
command_shows_frame_then_click_ends quillmere
