#!/usr/bin/env bash
# Where Wine's Direct3D 8 cannot be had, the program says so in its one line and ends with
# status 1, as on Linux: with d3d8.dll switched off, Direct3DCreate8 fails; on a display
# at 1024 x 768 that cannot change its mode (Xvfb), the full-screen 640 x 480 device is
# refused, with the adapter's words for the refusal.
# Usage: refused-device.sh BIN_DIR WINE_PREFIX [NATIVE_CAPTURE_TOOL]
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
bin_dir="$1" prefix="$2"
use_wine_prefix "$prefix"

# Runs the program to its end with the environment given; checks status 1 and the line.
expect_line() {
  local expected="$1"
  shift
  start_windows_program "$prefix" "$work_dir/stderr" "$@"
  wait_for_exit 30
  [ "$program_status" -eq 1 ] || fail "status $program_status, expected 1: $(cat "$work_dir/stderr")"
  [ "$(tr -d '\r' <"$work_dir/stderr")" = "$expected" ] || fail "unexpected standard error: $(cat "$work_dir/stderr")"
  echo "standard error: $(tr -d '\r' <"$work_dir/stderr")"
}

start_display 1024 768
install_windows_program "$bin_dir" heightmap.bmp texturemap.bmp
expect_line "quillmere: set-up failed: IDirectX8::Direct3DCreate8: 0x8876086A (D3DERR_NOTAVAILABLE): the system has no Direct3D 8 (d3d8.dll is missing)" \
  WINEDLLOVERRIDES="mscoree,mshtml=;d3d8="
expect_line "quillmere: set-up failed: IDirect3D8::CreateDevice: 0x8876086A (D3DERR_NOTAVAILABLE): the display offers no full-screen mode of that size and format"
