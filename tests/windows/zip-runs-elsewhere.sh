#!/usr/bin/env bash
# The Windows zip holds one folder with the program, the capture tool, both pictures,
# LICENSE and README.txt; unpacked into another folder (named beyond ASCII) and started
# from a third, the program shows its frame under Wine and a click ends it with status 0,
# and the capture tool writes the native tool's frame, reading the pictures beside it.
# Usage: zip-runs-elsewhere.sh BIN_DIR WINE_PREFIX NATIVE_CAPTURE_TOOL
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
take_arguments_with_native_capture "$@"
skip_unless_installed xdotool import convert compare python3

zip_file="$work_dir/quillmere-windows.zip"
"$windows_lib_folder/../../packaging/windows/make-zip.sh" "$bin_dir" "$zip_file" >/dev/null
listing="$(python3 -m zipfile -l "$zip_file" | awk 'NR > 1 { print $1 }' | sed 's|^[^/]*/||' | grep . | sort | tr '\n' ' ')"
[ "$listing" = "LICENSE README.txt heightmap.bmp quillmere-capture.exe quillmere.exe texturemap.bmp " ] ||
  fail "the zip holds: $listing"
unpacked="$work_dir/Entpackt ö"
mkdir "$unpacked"
python3 -m zipfile -e "$zip_file" "$unpacked"
install_dir="$(echo "$unpacked"/quillmere-*)"
[ -f "$install_dir/quillmere.exe" ] || fail "no program folder in the zip"
mkdir "$work_dir/elsewhere"
cd "$work_dir/elsewhere"

start_display 640 480
locate_square
started_at="$(now_ms)"
start_windows_program "$wine_prefix" "$work_dir/stderr"
wait_for_window 30
frame_shows_then_click_ends "$started_at" 30

status=0
"$wine_run" "$wine_prefix" "$install_dir/quillmere-capture.exe" --frame 600 "frame.png" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 0 ] || fail "the zip's capture tool ended with status $status: $(cat "$work_dir/stderr")"
expect_native_frame_600 "$work_dir/elsewhere/frame.png" "the zip's capture tool"
