#!/usr/bin/env bash
# No process outlives the program: without a session bus address in the environment and
# without the session's own bus socket, no message bus is started for it (libdbus would
# start one through dbus-launch, which stays behind). A dbus-launch of the test's own
# comes first on PATH for a system where the real one is not installed; the real one,
# where it is, is found by libdbus itself. Every process that carries the test's mark in
# its environment after the program ended is one it left behind.
# Usage: no-process-left.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"

skip_unless_installed xdotool
start_display 1024 768
mark="QUILLMERE_TEST_MARK=$work_dir"
mkdir "$work_dir/bin" "$work_dir/session"
chmod 700 "$work_dir/session"
cat >"$work_dir/bin/dbus-launch" <<FAKE
#!/bin/sh
touch "$work_dir/dbus-launch-ran"
exec sleep 60
FAKE
chmod +x "$work_dir/bin/dbus-launch"

# The processes, other than the program, whose environment carries the mark.
marked_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    [ "$pid" != "$program_pid" ] || continue
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "$mark"; then
      echo "$pid $( { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
    fi
  done
}

start_program "$work_dir/stderr" env -u DBUS_SESSION_BUS_ADDRESS "XDG_RUNTIME_DIR=$work_dir/session" \
  "PATH=$work_dir/bin:$PATH" "$mark" "$bin_dir/quillmere"
wait_for_window 10
sleep 1
xdotool mousemove 512 384 sleep 0.1 click 1
wait_for_exit 5
[ "$program_status" -eq 0 ] || fail "the click ended the program with status $program_status: $(cat "$work_dir/stderr")"
left="$(marked_processes)"
if [ -n "$left" ]; then
  # Ended here, by their ids, so that the run leaves nothing behind either.
  while read -r pid _; do kill "$pid" 2>/dev/null || true; done <<<"$left"
  fail "processes left behind by the program: $left"
fi
[ ! -e "$work_dir/dbus-launch-ran" ] || fail "the program ran dbus-launch"
echo "status 0, no process left behind, no dbus-launch run"
