#!/usr/bin/env bash
# In a Wayland session both DISPLAY and WAYLAND_DISPLAY are set: the program shows its
# frame through its Wayland presenter (a subsurface), not on the X display, with no
# renderer's threads and at most two threads more than on X. Where the compositor named
# does not answer, it goes on on the X display with one line that says so.
# Usage: wayland-session-displays.sh BIN_DIR
set -euo pipefail
source "$(dirname "$0")/e2e-lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
bin_dir="$1"
skip_unless_installed xdotool import convert

# Threads of the running program ("count name..."), and its resident memory in kB.
program_threads() {
  local comm names=""
  for comm in /proc/"$program_pid"/task/*/comm; do names+=" $(cat "$comm")"; done
  echo "$(ls /proc/"$program_pid"/task | wc -l)$names"
}
program_resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status"; }

start_nested_compositor 1280 800
locate_square

# The compositor named is not there: the X display serves, and one line says why.
missing="wayland-quillmere-none-$$"
started_at="$(now_ms)"
start_program "$work_dir/stderr" env WAYLAND_DISPLAY="$missing" "$bin_dir/quillmere"
wait_for_frame 20 "$started_at"
xdotool search --name '^Corvanti$' >/dev/null || fail "no window of the program's on the X display"
x_threads="$(program_threads)"
x_resident="$(program_resident_kb)"
frame_shows_then_click_ends "$started_at"
expected="quillmere: cannot reach the display: Wayland display \"$missing\": $XDG_RUNTIME_DIR/$missing: No such file or directory; the X display \"$DISPLAY\" serves"
[ "$(cat "$work_dir/stderr")" = "$expected" ] ||
  fail "standard error is not the one line expected: $(cat "$work_dir/stderr")"
echo "on X: threads $x_threads; resident $x_resident kB"

# Both answer: the compositor serves, on the subsurface.
started_at="$(now_ms)"
start_program "$work_dir/stderr" env WAYLAND_DEBUG=client "$bin_dir/quillmere"
wait_for_frame 20 "$started_at"
! xdotool search --name '^Corvanti$' >/dev/null || fail "the program made a window on the X display"
grep -q 'wl_subcompositor@[0-9]*\.get_subsurface' "$work_dir/stderr" || fail "the frame went to no subsurface"
wayland_threads="$(program_threads)"
wayland_resident="$(program_resident_kb)"
echo "on Wayland: threads $wayland_threads; resident $wayland_resident kB" \
  "($(awk -v w="$wayland_resident" -v x="$x_resident" 'BEGIN { printf "%.2f", w / x }') x X's)"
! grep -E -q ' (llvmpipe-[0-9]+|[^ ]*:disk\$[0-9]+)' <<<"$wayland_threads" || fail "a renderer's threads run: $wayland_threads"
[ "${wayland_threads%% *}" -le $((${x_threads%% *} + 2)) ] ||
  fail "$wayland_threads threads on Wayland against $x_threads on X"
frame_shows_then_click_ends "$started_at"
echo "PASS"
