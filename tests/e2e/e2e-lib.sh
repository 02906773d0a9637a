# Shared helpers of the end-to-end tests: a virtual display of our own, an optional
# window manager, screenshots measured against where the presenter puts the square, and
# cleanup of every process the test started.
# Sourced by the tests; they set `set -euo pipefail` themselves.

# A test run with --help prints its opening lines, what it checks and how it is called,
# and ends before it starts anything.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi

started_pids=()
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-e2e.XXXXXX")"

# Ends the processes this test started, newest first, then removes the work folder.
e2e_cleanup() {
  local index
  for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
    kill "${started_pids[index]}" 2>/dev/null || true
  done
  for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
    wait "${started_pids[index]}" 2>/dev/null || true
  done
  rm -rf "$work_dir"
}
trap e2e_cleanup EXIT

# A desktop session gives every program a private runtime folder, and the display
# libraries complain on standard error without one; give the program one as a session would.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR="$work_dir/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

now_ms() { date +%s%3N; }

# The status that CTest reads as a skipped test (the tests' SKIP_RETURN_CODE).
e2e_skip_status=77

# Ends the test as skipped, saying which, when one of the programs is not installed; as
# failed where the tests must run (QUILLMERE_E2E_TESTS_REQUIRED=1, which continuous
# integration sets). Arguments: the programs.
skip_unless_installed() {
  local program
  for program in "$@"; do
    if ! command -v "$program" >/dev/null 2>&1; then
      [ "${QUILLMERE_E2E_TESTS_REQUIRED:-}" != 1 ] || fail "$program is not installed, and the end-to-end tests must run"
      echo "SKIP: $program is not installed; this test needs it (scripts/install-dependencies.sh test installs it)"
      exit "$e2e_skip_status"
    fi
  done
}

# Whether the program $1 is installed, for a part of a test that needs it while the rest
# runs without it: where it is not, says that the part is left out, or fails where the
# tests must run (QUILLMERE_E2E_TESTS_REQUIRED=1).
part_can_run_with() {
  if command -v "$1" >/dev/null 2>&1; then return 0; fi
  [ "${QUILLMERE_E2E_TESTS_REQUIRED:-}" != 1 ] || fail "$1 is not installed, and the end-to-end tests must run"
  echo "left out: $1 is not installed; a part of this test needs it (scripts/install-dependencies.sh test installs it)"
  return 1
}

# Starts Xvfb on a display number it picks itself (so parallel tests never collide),
# waits until it answers and exports DISPLAY. Without -noreset the server would reset
# each time its last client lets go, and a connection made during the reset fails.
# Arguments: width height [depth in bits, 24 when not given], then any further arguments
# for Xvfb. With display_cookie set (the server given "-auth FILE" holding it), the cookie
# goes into $XAUTHORITY for the display once its number is known.
start_display() {
  skip_unless_installed Xvfb xprop
  local width="$1" height="$2" depth="${3:-24}" number_file="$work_dir/display-number"
  shift $(($# < 3 ? $# : 3))
  : >"$number_file"
  Xvfb -displayfd 9 -screen 0 "${width}x${height}x${depth}" -nolisten tcp -noreset "$@" 9>"$number_file" \
    >"$work_dir/xvfb.log" 2>&1 &
  started_pids+=("$!")
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    if [ -s "$number_file" ]; then
      export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
      if [ -n "${display_cookie:-}" ]; then xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$display_cookie"; fi
      break
    fi
    sleep 0.1
  done
  [ -s "$number_file" ] || fail "Xvfb did not start: $(cat "$work_dir/xvfb.log")"
  for ((; tries < 100; tries++)); do
    if xprop -root WM_NAME >/dev/null 2>&1; then
      screen_width="$width"
      screen_height="$height"
      return 0
    fi
    sleep 0.1
  done
  fail "Xvfb started on $DISPLAY but does not answer: $(cat "$work_dir/xvfb.log")"
}

# Starts openbox and waits until it has taken charge of the display. openbox announces
# itself on the root window before it has read its key bindings and settled; the command
# it runs once started is the sign that it is ready for windows.
start_window_manager() {
  skip_unless_installed openbox
  local ready="$work_dir/openbox-ready"
  openbox --sm-disable --startup "touch $ready" >"$work_dir/openbox.log" 2>&1 &
  started_pids+=("$!")
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    if [ -e "$ready" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then return 0; fi
    sleep 0.1
  done
  fail "openbox did not start: $(cat "$work_dir/openbox.log")"
}

# Starts the program in the background; its pid goes to program_pid. Arguments: the file
# for its standard error, then the command that runs it (the executable, or a launcher
# such as env that replaces itself with it) and its arguments.
start_program() {
  local stderr_file="$1"
  shift
  "$@" >"$work_dir/program.out" 2>"$stderr_file" &
  program_pid="$!"
  started_pids+=("$program_pid")
}

# Waits up to $1 seconds for a window titled Corvanti; its id goes to program_window.
wait_for_window() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    program_window="$(xdotool search --name '^Corvanti$' 2>/dev/null | head -n 1 || true)"
    if [ -n "$program_window" ]; then return 0; fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.05
  done
  fail "no window titled Corvanti within $1 s"
}

# The message box's window on the X display, or nothing. Its title is UTF-8 only, which
# xdotool's name search does not read.
message_box_window() { xwininfo -root -tree | awk '/"Quillmere"/ && !found { print $1; found = 1 }'; }

# Waits up to $1 seconds for the message box on the X display while the program runs;
# its window goes to box. False when none came.
wait_for_message_box() {
  local deadline=$(($(now_ms) + $1 * 1000))
  box=""
  while [ "$(now_ms)" -lt "$deadline" ]; do
    box="$(message_box_window)"
    [ -z "$box" ] || return 0
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# A PATH on which no box helper (zenity) is found: an empty folder, as the programs run
# here need no other program. Printed.
path_without_box_helper() {
  mkdir -p "$work_dir/no-box-helper"
  echo "$work_dir/no-box-helper"
}

# The pid of a process named $1 that descends from the process $2 (a box helper the
# program started), or nothing.
descendant_named() {
  ps -e -o pid=,ppid=,comm= | awk -v name="$1" -v root="$2" '
    { parent[$1] = $2; command[$1] = $3 }
    END {
      for (pid in command) {
        if (command[pid] != name) continue
        for (up = parent[pid]; up > 1 && up != root; up = parent[up]) {}
        if (up == root) { print pid; exit }
      }
    }'
}

# Where the presenter puts the 640 x 480 frame's square (192,112)-(448,368) on this
# screen: the frame scaled to fit, aspect kept, centred. Sets square_left, square_top,
# square_right, square_bottom (screen pixels, the fractions dropped).
locate_square() {
  read -r square_left square_top square_right square_bottom < <(awk -v w="$screen_width" -v h="$screen_height" 'BEGIN {
    s = (w / 640 < h / 480) ? w / 640 : h / 480
    ox = (w - 640 * s) / 2; oy = (h - 480 * s) / 2
    printf "%d %d %d %d\n", ox + 192 * s, oy + 112 * s, ox + 448 * s, oy + 368 * s }')
}

# Takes a screenshot of the whole display into $1.
screenshot() { import -window root "$1"; }

# Mean and standard deviation of the grey level (0..255) inside the square, shrunk by a
# margin of 8% of its side, of the screenshot $1. Prints "mean deviation".
inside_figures() {
  local margin=$(((square_right - square_left) * 8 / 100))
  local width=$((square_right - square_left - 2 * margin)) height=$((square_bottom - square_top - 2 * margin))
  convert "$1" -crop "${width}x${height}+$((square_left + margin))+$((square_top + margin))" +repage \
    -colorspace gray -format '%[fx:mean*255] %[fx:standard_deviation*255]\n' info:
}

# Mean grey level (0..255) of the screenshot $1 outside the square grown by a margin of
# 8% of its side: the square is painted black, and the mean is taken over the rest.
outside_mean() {
  local margin=$(((square_right - square_left) * 8 / 100))
  local left=$((square_left - margin)) top=$((square_top - margin))
  local right=$((square_right + margin)) bottom=$((square_bottom + margin))
  local whole
  whole="$(convert "$1" -fill black -draw "rectangle $left,$top $right,$bottom" -colorspace gray \
    -format '%[fx:mean*255]' info:)"
  awk -v m="$whole" -v w="$screen_width" -v h="$screen_height" -v a="$(((right - left + 1) * (bottom - top + 1)))" \
    'BEGIN { printf "%.2f\n", m * w * h / (w * h - a) }'
}

# Number comparisons of decimals: at_least "$mean" 30 is true when the mean is 30 or more.
at_least() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v >= t) }'; }
at_most() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v <= t) }'; }

# Waits up to $1 seconds for the screen to show the frame: a lit, textured square on
# black (an unpainted window is one flat colour, a half-shown one is not black around the
# square). Sets shot to the screenshot that did and first_frame_ms to the time since $2
# (a now_ms value).
wait_for_frame() {
  local deadline=$(($(now_ms) + $1 * 1000)) mean="" deviation="" outside=""
  shot="$work_dir/screen.png"
  while [ "$(now_ms)" -lt "$deadline" ]; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing a frame"
    screenshot "$shot"
    first_frame_ms=$(($(now_ms) - $2))
    read -r mean deviation < <(inside_figures "$shot")
    outside="$(outside_mean "$shot")"
    if at_least "$mean" 30 && at_least "$deviation" 8 && at_most "$outside" 2; then return 0; fi
    sleep 0.05
  done
  fail "no frame within $1 s (inside: mean $mean, deviation $deviation; outside: mean $outside)"
}

# Waits up to 5 s for a helper process started in the background to write the word $1
# into the file $2, its sign that it is ready; the test goes on after that either way.
wait_for_word() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    ! grep -q "$1" "$2" || return 0
    sleep 0.05
  done
}

# Waits up to $1 seconds for the program to end; its status goes to program_status.
wait_for_exit() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      program_status=0
      wait "$program_pid" || program_status=$?
      return 0
    fi
    sleep 0.05
  done
  fail "the program did not end within $1 s"
}

# Checks the screenshot $1 shows the frame: a lit, textured square and black around it.
check_frame() {
  local mean deviation outside
  read -r mean deviation < <(inside_figures "$1")
  outside="$(outside_mean "$1")"
  echo "screen ${screen_width}x${screen_height}, square at ($square_left,$square_top)-($square_right,$square_bottom):" \
    "inside mean $mean, deviation $deviation; outside mean $outside"
  at_least "$mean" 30 || fail "the square is not lit (mean $mean)"
  at_least "$deviation" 8 || fail "the square is not textured (deviation $deviation)"
  at_most "$outside" 2 || fail "the screen around the square is not black (mean $outside)"
}

# Starts the program on the display made by start_display, checks that its first frame
# shows the lit square on black, clicks in the middle of the screen and expects status 0.
# Argument: the folder that holds the program.
show_frame_then_end_with_click() {
  command_shows_frame_then_click_ends "$1/quillmere"
}

# The same for the program started by any command (a link on PATH, a desktop entry's Exec
# line). Arguments: the command and its arguments.
command_shows_frame_then_click_ends() {
  skip_unless_installed xdotool import convert
  locate_square
  local started_at
  started_at="$(now_ms)"
  start_program "$work_dir/stderr" "$@"
  wait_for_window 10
  frame_shows_then_click_ends "$started_at"
}

# Waits up to $2 seconds (20 when not given) for the running program's frame, checks that
# it shows the lit square on black, clicks in the middle of the screen and expects status
# 0. $1: the now_ms value the wait is counted from (the program's start, for its first
# frame).
frame_shows_then_click_ends() {
  wait_for_frame "${2:-20}" "$1"
  echo "frame on screen after $first_frame_ms ms"
  check_frame "$shot"

  xdotool mousemove $((screen_width / 2)) $((screen_height / 2)) sleep 0.1 click 1
  wait_for_exit 5
  [ "$program_status" -eq 0 ] || fail "the click ended the program with status $program_status: $(cat "$work_dir/stderr")"
}
