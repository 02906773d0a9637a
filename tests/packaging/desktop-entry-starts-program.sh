#!/usr/bin/env bash
# The desktop entry's Exec line, run as the application menu runs it (from the home
# folder, the command looked up on PATH), starts the program: its frame shows, and a
# click ends it with status 0.
# Usage: desktop-entry-starts-program.sh DESKTOP_FILE
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
source "$(dirname "$0")/../e2e/e2e-lib.sh"
desktop_file="$1"

exec_line="$(sed -n 's/^Exec=//p' "$desktop_file")"
[ -n "$exec_line" ] || fail "$desktop_file has no Exec line"
# The entry takes no files or addresses, so its line holds no field codes to fill in.
case "$exec_line" in *%*) fail "the Exec line '$exec_line' holds a field code" ;; esac
read -ra exec_command <<<"$exec_line"
command -v "${exec_command[0]}" >/dev/null || fail "'${exec_command[0]}' of the Exec line is not on PATH"
echo "Exec line: $exec_line ($(command -v "${exec_command[0]}"))"

mkdir "$work_dir/home"
cd "$work_dir/home"
start_display 1280 800
start_window_manager
command_shows_frame_then_click_ends "${exec_command[@]}"
