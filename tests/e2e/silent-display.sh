#!/usr/bin/env bash
# A display that stops answering never holds the program: a server that accepts the
# connection and never answers (a stopped X server, a socket that listens and reads
# nothing, a stopped compositor) ends the start with status 1 and one line within
# moments of the 5 s limit; a server or compositor stopped while frames are drawn is a
# lost display (status 3, one line, no box); one stopped while a message box is open
# closes the box, whose text then goes to standard error (status 2, one line); an end
# signal during any of these waits ends the program at once
# by the signal; and SIGTERM as the server ends (a logout) ends it by the signal, with no
# line, every time.
# Usage: silent-display.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
no_answer='the server did not answer within 5 s'

# Checks the end: status $2 within $3 ms of $4 (a now_ms value), and standard error
# either empty ($5 empty) or the one line $5.
check_end() {
  local elapsed=$(($(now_ms) - $4)) lines
  [ "$program_status" -eq "$2" ] || fail "$1: status $program_status, expected $2: $(cat "$work_dir/stderr")"
  [ "$elapsed" -le "$3" ] || fail "$1: ended after $elapsed ms, expected within $3 ms"
  if [ -z "$5" ]; then
    [ ! -s "$work_dir/stderr" ] || fail "$1: standard error is not empty: $(cat "$work_dir/stderr")"
  else
    lines="$(wc -l <"$work_dir/stderr")"
    [ "$lines" -eq 1 ] && grep -qxF "$5" "$work_dir/stderr" ||
      fail "$1: standard error is not the one line \"$5\": $(cat "$work_dir/stderr")"
  fi
  echo "$1: status $program_status after $elapsed ms: $(cat "$work_dir/stderr")"
}

# Starts the program on the display with SIGINT at its default, as from a terminal.
start_on_display() {
  start_program "$work_dir/stderr" env --default-signal=INT "$bin_dir/quillmere"
}

start_display 1024 768
display_pid="${started_pids[-1]}"

# A stopped server at the start: the limit, then the line; and a signal while it is
# waited for ends the program at once.
kill -STOP "$display_pid"
started_at="$(now_ms)"
start_on_display
wait_for_exit 10
check_end "stopped server" 1 8000 "$started_at" "quillmere: cannot reach the display: X display \"$DISPLAY\": $no_answer"
for signal in INT TERM; do
  start_on_display
  sleep 1
  signalled_at="$(now_ms)"
  kill -s "$signal" "$program_pid"
  wait_for_exit 5
  check_end "SIG$signal at the start on a stopped server" $((128 + $(kill -l "$signal"))) 1000 "$signalled_at" ""
done
kill -CONT "$display_pid"

# A server stopped while frames are drawn: the present waits the limit, then the
# display is lost; a signal during the wait ends the program at once.
skip_unless_installed xdotool
for signal in "" INT TERM; do
  start_on_display
  wait_for_window 10
  sleep 1
  kill -STOP "$display_pid"
  stopped_at="$(now_ms)"
  if [ -z "$signal" ]; then
    wait_for_exit 10
    check_end "server stopped during frames" 3 8000 "$stopped_at" \
      "quillmere: IDirect3DDevice8::Present failed: 0x88760868 (D3DERR_DEVICELOST): the X server \"$DISPLAY\" did not answer for 5 s"
  else
    sleep 0.5
    signalled_at="$(now_ms)"
    kill -s "$signal" "$program_pid"
    wait_for_exit 5
    check_end "SIG$signal during frames on a stopped server" $((128 + $(kill -l "$signal"))) 1000 "$signalled_at" ""
  fi
  kill -CONT "$display_pid"
done

# A server stopped while the box that refuses the device is open.
message="Your Primary Hardware device does not support Dot Product 3 bump-mapping, exiting."
start_program "$work_dir/stderr" "$bin_dir/quillmere-unsupported-device"
wait_for_message_box 10 || fail "no message box: $(cat "$work_dir/stderr")"
kill -STOP "$display_pid"
stopped_at="$(now_ms)"
wait_for_exit 10
kill -CONT "$display_pid"
check_end "server stopped while the box is open" 2 8000 "$stopped_at" "quillmere-unsupported-device: $message"

# A socket that takes connections and never answers.
skip_unless_installed python3
# A display number no server uses: its socket and lock file absent.
silent_number=$((600 + $$ % 300))
while [ -e "/tmp/.X${silent_number}-lock" ] || [ -e "/tmp/.X11-unix/X$silent_number" ]; do
  silent_number=$((silent_number + 1))
done
python3 -c '
import socket, sys, time
listener = socket.socket(socket.AF_UNIX)
listener.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
listener.listen(8)
print("listening", flush=True)
time.sleep(60)' "$silent_number" >"$work_dir/listener.out" &
started_pids+=("$!")
wait_for_word listening "$work_dir/listener.out"
started_at="$(now_ms)"
start_program "$work_dir/stderr" env DISPLAY=":$silent_number" "$bin_dir/quillmere"
wait_for_exit 10
check_end "silent socket" 1 8000 "$started_at" "quillmere: cannot reach the display: X display \":$silent_number\": $no_answer"

# A stopped compositor at the start, as a stopped X server.
skip_unless_installed weston
source "$(dirname "$0")/wayland-lib.sh"
start_nested_compositor 640 480
kill -STOP "$compositor_pid"
started_at="$(now_ms)"
start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
wait_for_exit 10
check_end "stopped compositor" 1 8000 "$started_at" \
  "quillmere: cannot reach the display: Wayland display \"$WAYLAND_DISPLAY\": $no_answer"
start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
sleep 1
signalled_at="$(now_ms)"
kill -TERM "$program_pid"
wait_for_exit 5
check_end "SIGTERM at the start on a stopped compositor" 143 1000 "$signalled_at" ""
kill -CONT "$compositor_pid"

# A compositor stopped while frames are drawn: no box is tried on it, which would wait
# for it to come back.
skip_unless_installed import convert
locate_square
started_at="$(now_ms)"
start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere"
wait_for_frame 20 "$started_at"
kill -STOP "$compositor_pid"
stopped_at="$(now_ms)"
wait_for_exit 10
kill -CONT "$compositor_pid"
check_end "compositor stopped during frames" 3 8000 "$stopped_at" \
  "quillmere: IDirect3DDevice8::Present failed: 0x88760868 (D3DERR_DEVICELOST)"

# A compositor stopped while zenity shows the box that refuses the device.
if part_can_run_with zenity; then
  start_wayland_program "$work_dir/stderr" "$bin_dir/quillmere-unsupported-device"
  for ((tries = 0; tries < 100; tries++)); do
    [ -z "$(descendant_named zenity "$program_pid")" ] || break
    sleep 0.05
  done
  [ -n "$(descendant_named zenity "$program_pid")" ] || fail "no zenity started for the box: $(cat "$work_dir/stderr")"
  sleep 1
  kill -STOP "$compositor_pid"
  stopped_at="$(now_ms)"
  wait_for_exit 10
  kill -CONT "$compositor_pid"
  check_end "compositor stopped while the box is open" 2 8000 "$stopped_at" "quillmere-unsupported-device: $message"
fi

# The logout: SIGTERM, and the server killed moments later, in trials of their own.
for trial in 1 2 3 4 5 6 7 8; do
  start_display 1024 768
  display_pid="${started_pids[-1]}"
  start_on_display
  wait_for_window 10
  sleep 1
  signalled_at="$(now_ms)"
  kill -TERM "$program_pid"
  sleep 0.004
  kill -KILL "$display_pid"
  wait "$display_pid" 2>/dev/null || true
  wait_for_exit 10
  check_end "logout, trial $trial" 143 2000 "$signalled_at" ""
done
