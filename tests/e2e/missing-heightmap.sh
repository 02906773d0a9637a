#!/usr/bin/env bash
# With heightmap.bmp missing beside the executable, the program ends at once with status
# 1 and one line on standard error that says so, even though a copy lies in the current
# directory. So it does with its standard streams closed: the line then goes nowhere,
# instead of into the display connection, which would otherwise have taken descriptor 2.
# Usage: missing-heightmap.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

start_display 1024 768
install_dir="$work_dir/install"
mkdir "$install_dir"
cp "$bin_dir/quillmere" "$bin_dir/texturemap.bmp" "$install_dir/"
cp "$bin_dir/heightmap.bmp" "$work_dir/"

cd "$work_dir"
start_program "$work_dir/stderr" "$install_dir/quillmere"
wait_for_exit 10
[ "$program_status" -eq 1 ] || fail "status $program_status, expected 1"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
expected="quillmere: set-up failed: $install_dir/heightmap.bmp: 0x88760B59 (D3DXERR_INVALIDDATA): no such file"
[ "$(cat "$work_dir/stderr")" = "$expected" ] || fail "unexpected line: $(cat "$work_dir/stderr")"
echo "standard error: $(cat "$work_dir/stderr")"

# Each closing on its own, and all three: the first descriptor the program opens takes
# the lowest one closed.
for closing in "2>&-" "1>&- 2>&-" "<&- >&- 2>&-" "<&- 2>/dev/null"; do
  eval "\"\$install_dir/quillmere\" $closing &"
  program_pid="$!"
  started_pids+=("$program_pid")
  wait_for_exit 10
  [ "$program_status" -eq 1 ] || fail "status $program_status with $closing, expected 1"
  echo "status $program_status with $closing"
done
