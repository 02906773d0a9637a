#!/usr/bin/env bash
# A message box never outlives the program: whatever signal ends the program while its
# box is open (SIGKILL among them), the box goes with it. The first SIGINT or SIGTERM
# while the box is open closes it, and the program ends by that signal (130, 143), as it
# does during frames. The box is the one shown when the window is closed by another
# program and the display remains.
# Usage: message-box-ends.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool xwininfo

# Starts the program, closes its window so that the lost-display box shows, and waits for
# the box.
open_box() {
  # A shell without job control starts its background commands with SIGINT and SIGQUIT
  # ignored; a program run from a terminal has them at their default.
  start_program "$work_dir/stderr" env --default-signal=INT,QUIT "$bin_dir/quillmere"
  wait_for_window 10
  sleep 0.5
  xdotool windowclose "$program_window"
  wait_for_message_box 5 || fail "no message box within 5 s: $(cat "$work_dir/stderr")"
}

# Waits up to 3 s for the box to leave the display.
wait_for_box_gone() {
  local tries
  for ((tries = 0; tries < 60; tries++)); do
    [ -n "$(message_box_window)" ] || return 0
    sleep 0.05
  done
  fail "$1: the message box is still on the display 3 s after the program's end"
}

start_display 1024 768
start_window_manager

for signal in HUP QUIT USR1 KILL; do
  open_box
  kill "-$signal" "$program_pid"
  wait_for_exit 5
  wait_for_box_gone "SIG$signal"
  echo "SIG$signal: status $program_status, the box went with the program"
done

for entry in INT:130 TERM:143; do
  signal="${entry%%:*}"
  expected="${entry##*:}"
  open_box
  kill "-$signal" "$program_pid"
  wait_for_exit 5
  [ "$program_status" -eq "$expected" ] || fail "SIG$signal during the box: status $program_status, expected $expected"
  wait_for_box_gone "SIG$signal"
  echo "SIG$signal: the box closed and the program ended with $program_status"
done
