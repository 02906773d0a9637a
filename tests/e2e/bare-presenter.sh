#!/usr/bin/env bash
# The bare presenter, the benchmarks' baseline, ends as the program does where it cannot
# show anything: without a display, or with one that does not answer, at once with status
# 1 and one line headed with its name. On a display it shows its frame and ends by itself
# when its time is up, with status 0, so that one left behind never runs on.
# Usage: bare-presenter.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
presenter="$bin_dir/quillmere-bare-presenter"

# Each case: the display variables given (none, or one that names no server) and the
# reason the line must give.
cases=(
  "|no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
  "DISPLAY=:98|cannot reach the display: X display \":98\": /tmp/.X11-unix/X98: No such file or directory"
  "WAYLAND_DISPLAY=wayland-quillmere-none|cannot reach the display: Wayland display \"wayland-quillmere-none\""
)
for entry in "${cases[@]}"; do
  IFS='|' read -r variable expected <<<"$entry"
  start_program "$work_dir/stderr" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $variable "$presenter"
  wait_for_exit 15
  [ "$program_status" -eq 1 ] || fail "${variable:-no display}: status $program_status, expected 1"
  lines="$(wc -l <"$work_dir/stderr")"
  [ "$lines" -eq 1 ] || fail "${variable:-no display}: expected one line, got $lines: $(cat "$work_dir/stderr")"
  grep -qF "quillmere-bare-presenter: $expected" "$work_dir/stderr" ||
    fail "${variable:-no display}: the line does not give the reason: $(cat "$work_dir/stderr")"
done

start_display 640 480
started_ms="$(now_ms)"
start_program "$work_dir/stderr" "$presenter" --seconds 2
wait_for_exit 30
ended_ms="$(now_ms)"
[ "$program_status" -eq 0 ] || fail "at its time limit: status $program_status, expected 0: $(cat "$work_dir/stderr")"
[ $((ended_ms - started_ms)) -ge 2000 ] || fail "it ended after $((ended_ms - started_ms)) ms, before its 2 s"
echo "bare-presenter: all passed (ended after $((ended_ms - started_ms)) ms)"
