#!/usr/bin/env bash
# A display that cannot be reached ends the program at once with status 1 and one line
# that names the display and the system's reason, whichever way it cannot be reached.
# No video driver is forced: SDL must not fall back to one that shows nothing.
# Usage: unreachable-display.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

# A port on this machine that nothing listens on: one just let go by a listener of ours.
closed_port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
refused_display="127.0.0.1:$((closed_port - 6000))"

# Each case: the variable to set, its value, and what the line must name.
cases=(
  "DISPLAY|:98|X display \":98\": /tmp/.X11-unix/X98: No such file or directory"
  "DISPLAY|$refused_display|X display \"$refused_display\": 127.0.0.1 port $closed_port: Connection refused"
  "DISPLAY|nosuchhost.invalid:0|X display \"nosuchhost.invalid:0\": host nosuchhost.invalid:"
  "WAYLAND_DISPLAY|wayland-quillmere-none|Wayland display \"wayland-quillmere-none\": $XDG_RUNTIME_DIR/wayland-quillmere-none: No such file or directory"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r variable value expected <<<"$entry"
  start_program "$work_dir/stderr" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$variable=$value" \
    "$bin_dir/quillmere"
  # Long enough for a host-name lookup on a slow resolver; the program ends without
  # waiting for anything else.
  wait_for_exit 15
  [ "$program_status" -eq 1 ] || fail "$variable=$value: status $program_status, expected 1"
  lines="$(wc -l <"$work_dir/stderr")"
  [ "$lines" -eq 1 ] || fail "$variable=$value: expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
  grep -qF "quillmere: cannot reach the display: $expected" "$work_dir/stderr" ||
    fail "$variable=$value: the line does not name the display and the reason: $(cat "$work_dir/stderr")"
  echo "$variable=$value: $(cat "$work_dir/stderr")"
done
