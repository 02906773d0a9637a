#!/usr/bin/env bash
# The Windows program started from a console (Wine's cmd) and interrupted there: Ctrl+C
# (SIGINT, which Wine hands it as the console's event) ends it in order with 130, the
# status the Linux program gives, and it says nothing.
# Usage: program-interrupted.sh BIN_DIR WINE_PREFIX [NATIVE_CAPTURE_TOOL]
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
bin_dir="$1" prefix="$2"
use_wine_prefix "$prefix"
skip_unless_installed xdotool

install_windows_program "$bin_dir" heightmap.bmp texturemap.bmp
start_display 640 480
# cmd takes the program's Windows path with Windows separators.
windows_path="${windows_install_dir//\//\\}\\quillmere.exe"
# A shell without job control starts its background commands with SIGINT ignored.
start_program "$work_dir/stderr" env --default-signal=INT "$wine_run" "$prefix" cmd /c "$windows_path"
wait_for_window 30
# The program's own process, which cmd started: its command line holds its Windows path
# (cmd's holds it after "/c").
program_process="$(ps -eo pid=,args= | path="$windows_path" awk \
  'index($0, ENVIRON["path"]) && !index($0, "/c ") { print $1 }' | head -n 1)"
[ -n "$program_process" ] || fail "no process of the program: $(ps -eo pid=,args= | grep -i quillmere || true)"
kill -s INT "$program_process"
wait_for_exit 30
[ "$program_status" -eq 130 ] || fail "the interrupted program ended with status $program_status, expected 130"
[ ! -s "$work_dir/stderr" ] || fail "the interrupted program wrote: $(cat "$work_dir/stderr")"
