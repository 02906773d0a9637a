#!/usr/bin/env bash
# A report written into a pipe whose reader has gone (`quillmere 2>&1 | true`) is lost,
# and the status stays what the report says: 1 for a missing picture and for a display
# that cannot be reached, not the end by SIGPIPE (141).
# Usage: closed-pipe.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
bin_dir="$1"
skip_unless_installed python3

# Runs the command with its standard output and error on a pipe that nobody reads any
# more, and prints its status as a shell gives it (128 + the signal that ended it).
status_into_closed_pipe() {
  python3 - "$@" <<'PYTHON'
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
# The child gets the default action for SIGPIPE back, as a shell would give it.
status = subprocess.call(sys.argv[1:], stdout=writer, stderr=writer)
print(128 - status if status < 0 else status)
PYTHON
}

start_display 1024 768
install_dir="$work_dir/install"
mkdir "$install_dir"
cp "$bin_dir/quillmere" "$bin_dir/texturemap.bmp" "$install_dir/"

status="$(status_into_closed_pipe "$install_dir/quillmere")"
[ "$status" -eq 1 ] || fail "a missing picture reported into a closed pipe: status $status, expected 1"
echo "missing picture: status $status"

status="$(status_into_closed_pipe env -u WAYLAND_DISPLAY DISPLAY=:98 "$bin_dir/quillmere")"
[ "$status" -eq 1 ] || fail "an unreachable display reported into a closed pipe: status $status, expected 1"
echo "unreachable display: status $status"
