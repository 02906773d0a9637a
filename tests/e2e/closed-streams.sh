#!/usr/bin/env bash
# Started with standard input, output and error closed, a program whose set-up fails
# still ends at once with status 1: the report line goes nowhere instead of into the
# display connection, which would otherwise have taken descriptor 2.
# Usage: closed-streams.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

start_display 1024 768
install_dir="$work_dir/install"
mkdir "$install_dir"
cp "$bin_dir/quillmere" "$bin_dir/texturemap.bmp" "$install_dir/"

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
