#!/usr/bin/env bash
# With heightmap.bmp missing beside the Windows program, it ends under Wine with status 1
# and one line on standard error that names the picture by its Windows path, even though
# a copy lies in the current folder.
# Usage: missing-heightmap.sh BIN_DIR WINE_PREFIX [NATIVE_CAPTURE_TOOL]
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
bin_dir="$1" prefix="$2"
use_wine_prefix "$prefix"

start_display 640 480
install_windows_program "$bin_dir" texturemap.bmp
cp "$bin_dir/heightmap.bmp" "$work_dir/"
cd "$work_dir"
start_windows_program "$prefix" "$work_dir/stderr"
wait_for_exit 30
[ "$program_status" -eq 1 ] || fail "status $program_status, expected 1: $(cat "$work_dir/stderr")"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
expected="quillmere: set-up failed: $windows_install_dir/heightmap.bmp: 0x88760B59 (D3DXERR_INVALIDDATA): no such file"
# The C runtime of Windows ends the line with a carriage return.
[ "$(tr -d '\r' <"$work_dir/stderr")" = "$expected" ] || fail "unexpected line: $(cat "$work_dir/stderr")"
echo "standard error: $(cat "$work_dir/stderr")"
