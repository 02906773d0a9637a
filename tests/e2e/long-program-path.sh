#!/usr/bin/env bash
# An executable whose path is longer than the system takes (PATH_MAX, 4096 bytes) cannot
# find its folder: set-up fails with status 1 and a line that says why, not a bare
# E_FAIL.
# Usage: long-program-path.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

start_display 1024 768
# Twenty-one folders of 200 letters: each step is short, the whole path is not.
segment="$(printf 'q%.0s' {1..200})"
cd "$work_dir"
for ((depth = 0; depth < 21; depth++)); do
  mkdir "$segment"
  cd "$segment"
done
cp "$bin_dir/quillmere" "$bin_dir/heightmap.bmp" "$bin_dir/texturemap.bmp" .
[ "$(pwd | wc -c)" -gt 4096 ] || fail "the folder's path is not longer than 4096 bytes"

start_program "$work_dir/stderr" ./quillmere
wait_for_exit 10
cd "$work_dir"
[ "$program_status" -eq 1 ] || fail "status $program_status, expected 1: $(cat "$work_dir/stderr")"
expected="quillmere: set-up failed: IDesktop::GetProgramFolder: 0x800700CE (ERROR_FILENAME_EXCED_RANGE): path longer than the system allows"
# The sanitizers' runtime, in a build that has it, adds a warning of its own about the path.
grep -qxF "$expected" "$work_dir/stderr" || fail "unexpected report: $(cat "$work_dir/stderr")"
echo "standard error: $(cat "$work_dir/stderr")"
