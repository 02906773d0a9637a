#!/usr/bin/env bash
# Every refusal of a display ends the start with status 1 and the program's one line,
# which gives the cause in words; the display libraries' own lines never reach standard
# error. The causes: the server's refusal (no authorisation, its client limit), the
# descriptors exhausted, a screen the server does not have, the address space used up,
# no runtime folder for Wayland, a video driver that shows no window, and a screen that
# SDL 2 cannot place the window on.
# Usage: display-refusals.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed xauth mcookie python3

# A server of two screens; one that takes only the clients with its cookie; one full.
start_display 640 480 24 -screen 1 320x240x24
two_screens="$DISPLAY"
export XAUTHORITY="$work_dir/xauthority"
touch "$XAUTHORITY" "$work_dir/server-cookie"
display_cookie="$(mcookie)"
xauth -q -f "$work_dir/server-cookie" add :0 . "$display_cookie"
start_display 640 480 24 -auth "$work_dir/server-cookie"
guarded="$DISPLAY"
unset display_cookie
printf 'not an authority file' >"$work_dir/not-authority"
start_display 640 480 24 -maxclients 64
full="$DISPLAY"
# Clients that connect and never finish, until the server takes no more.
python3 -c '
import socket, struct, sys, time
held = []
for _ in range(64):
    client = socket.socket(socket.AF_UNIX)
    client.connect("/tmp/.X11-unix/X" + sys.argv[1])
    client.send(b"l\0" + struct.pack("<HHHHxx", 11, 0, 0, 0))
    held.append(client)
print("full", flush=True)
time.sleep(100)' "${full#:}" >"$work_dir/filler.out" &
started_pids+=("$!")
wait_for_word full "$work_dir/filler.out"

refused='quillmere: cannot reach the display: X display'
no_window='which shows no window; the program needs a display'
# Each case: the shell command that runs the program ($program), and the line expected.
# A limit on descriptors counts the ones the test's runner left open, which are closed
# first ($close_inherited).
close_inherited='for fd in $(ls /proc/$$/fd); do [ "$fd" -le 2 ] || eval "exec $fd>&-"; done'
export close_inherited
cases=(
  "XAUTHORITY=/nonexistent/authority DISPLAY=$guarded \$program|$refused \"$guarded\": the server refused the connection: Authorization required, but no authorization protocol specified"
  "XAUTHORITY=$work_dir/not-authority DISPLAY=$guarded \$program|$refused \"$guarded\": the server refused the connection: Authorization required, but no authorization protocol specified"
  "DISPLAY=$full \$program|$refused \"$full\": the server refused the connection: Maximum number of clients reached"
  "eval \"\$close_inherited\"; ulimit -n 4; DISPLAY=$two_screens \$program|$refused \"$two_screens\": Too many open files"
  "DISPLAY=$two_screens.7 \$program|$refused \"$two_screens.7\": the server has no screen 7"
  "DISPLAY=$two_screens.1 \$program|quillmere: cannot show the window on the screen named: SDL 2 would show the window on screen 0 of the X display \"$two_screens.1\", not on screen 1, which DISPLAY names"
  "unset DISPLAY XDG_RUNTIME_DIR; WAYLAND_DISPLAY=wayland-0 \$program|quillmere: cannot reach the display: Wayland display \"wayland-0\": XDG_RUNTIME_DIR is not set"
  "unset DISPLAY XDG_RUNTIME_DIR WAYLAND_DISPLAY; SDL_VIDEODRIVER=wayland \$program|quillmere: cannot reach the display: wayland not available: XDG_RUNTIME_DIR is invalid or not set in the environment."
  "unset DISPLAY WAYLAND_DISPLAY; SDL_VIDEODRIVER=dummy \$program|quillmere: SDL_VIDEODRIVER names the video driver \"dummy\", $no_window"
  "unset DISPLAY WAYLAND_DISPLAY; SDL_VIDEODRIVER=offscreen \$program|quillmere: SDL_VIDEODRIVER names the video driver \"offscreen\", $no_window"
  "SDL_VIDEODRIVER=evdev DISPLAY=$two_screens \$program|quillmere: SDL_VIDEODRIVER names the video driver \"evdev\", $no_window"
)
# The address-space case runs only where the program is this machine's own: a user-mode
# emulator needs far more than the limit leaves before the program starts (qemu-aarch64
# 7.2 asks for a 128 MiB buffer for its translated code and ends at once).
if runs_natively "$bin_dir/quillmere"; then
  cases+=("ulimit -v 30000; DISPLAY=$two_screens \$program|$refused \"$two_screens\": cannot start the trial connection: out of memory")
fi
for entry in "${cases[@]}"; do
  IFS='|' read -r command expected <<<"$entry"
  started_at="$(now_ms)"
  start_program "$work_dir/stderr" env "program=$bin_dir/quillmere" bash -c "$command"
  wait_for_exit 10
  elapsed=$(($(now_ms) - started_at))
  [ "$program_status" -eq 1 ] || fail "$command: status $program_status, expected 1: $(cat "$work_dir/stderr")"
  lines="$(wc -l <"$work_dir/stderr")"
  [ "$lines" -eq 1 ] && grep -qxF "$expected" "$work_dir/stderr" ||
    fail "$command: standard error is not the one line \"$expected\": $(cat "$work_dir/stderr")"
  echo "$command: status 1 after $elapsed ms: $(cat "$work_dir/stderr")"
done
