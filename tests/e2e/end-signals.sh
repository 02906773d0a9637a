#!/usr/bin/env bash
# The interrupt and terminate signals end the frame loop; the program tears down in
# order and ends by the signal, so that the shell sees 128 + its number (130, 143).
# Usage: end-signals.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

skip_unless_installed xdotool
start_display 1024 768
for signal in INT TERM; do
  # A shell without job control starts its background commands with SIGINT ignored;
  # a program run from a terminal has it at its default.
  start_program "$work_dir/stderr" env --default-signal=INT "$bin_dir/quillmere"
  wait_for_window 10
  # Frames are being drawn once the window has been up a moment.
  sleep 1
  kill -s "$signal" "$program_pid"
  wait_for_exit 5
  expected=$((128 + $(kill -l "$signal")))
  [ "$program_status" -eq "$expected" ] ||
    fail "SIG$signal ended the program with status $program_status, expected $expected: $(cat "$work_dir/stderr")"
  [ ! -s "$work_dir/stderr" ] || fail "SIG$signal: standard error is not empty: $(cat "$work_dir/stderr")"
  echo "SIG$signal: status $program_status"
done
