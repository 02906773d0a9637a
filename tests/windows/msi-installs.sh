#!/usr/bin/env bash
# The Windows installer made by wixl installs the program, the capture tool, both
# pictures, LICENSE and README.txt in Program Files\Quillmere under Wine's msiexec; the
# installed capture tool writes the native tool's frame, reading the pictures beside it;
# uninstalled, the folder is gone.
# Usage: msi-installs.sh BIN_DIR WINE_PREFIX NATIVE_CAPTURE_TOOL
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
take_arguments_with_native_capture "$@"
skip_unless_installed wixl compare

msi_file="$work_dir/quillmere.msi"
"$windows_lib_folder/../../packaging/windows/make-msi.sh" "$bin_dir" "$msi_file" >/dev/null
installed="$wine_prefix/drive_c/Program Files/Quillmere"
status=0
"$wine_run" "$wine_prefix" msiexec /i "Z:$msi_file" /qn 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 0 ] || fail "msiexec /i ended with status $status: $(cat "$work_dir/stderr")"
listing="$(cd "$installed" && ls | sort | tr '\n' ' ')"
[ "$listing" = "LICENSE README.txt heightmap.bmp quillmere-capture.exe quillmere.exe texturemap.bmp " ] ||
  fail "the installer put: $listing"
cmp -s "$installed/quillmere.exe" "$bin_dir/quillmere.exe" || fail "the installed program differs from the build's"

status=0
"$wine_run" "$wine_prefix" "$installed/quillmere-capture.exe" --frame 600 "Z:$work_dir/installed-600.png" \
  2>"$work_dir/stderr" || status=$?
[ "$status" -eq 0 ] || fail "the installed capture tool ended with status $status: $(cat "$work_dir/stderr")"
expect_native_frame_600 "$work_dir/installed-600.png" "the installed capture tool"

status=0
"$wine_run" "$wine_prefix" msiexec /x "Z:$msi_file" /qn 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 0 ] || fail "msiexec /x ended with status $status: $(cat "$work_dir/stderr")"
[ ! -e "$installed" ] || fail "the uninstalled folder is still there: $(ls -A "$installed")"
