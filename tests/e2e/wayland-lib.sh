# Shared helpers of the end-to-end tests on Wayland: a real compositor with a seat
# (Weston, nested in a window of its own on a virtual X display), and the program started
# as a Wayland desktop starts it: no X display named, the compositor's socket named.
# Sourced after e2e-lib.sh.

# Starts Xvfb of the size, then Weston on it with its X11 backend, its output covering the
# X display, on a socket of this test's own, and waits until clients can connect. The
# screenshots of the X display then show the compositor's output. Weston's own renderer
# (pixman) needs no OpenGL; it never blanks or locks the screen while the test runs.
# Exports WAYLAND_DISPLAY; compositor_pid is Weston's.
# Arguments: width height.
start_nested_compositor() {
  skip_unless_installed weston
  start_display "$1" "$2"
  local socket="quillmere-e2e-$$-${DISPLAY#:}"
  weston --backend=x11-backend.so --use-pixman --width="$1" --height="$2" --idle-time=0 \
    --socket="$socket" >"$work_dir/weston.log" 2>&1 &
  compositor_pid="$!"
  started_pids+=("$compositor_pid")
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    # The desktop shell's client is the last thing Weston starts before it serves.
    if [ -S "$XDG_RUNTIME_DIR/$socket" ] && grep -q "launching '.*weston-desktop-shell'" "$work_dir/weston.log"; then
      export WAYLAND_DISPLAY="$socket"
      # The shell paints its background and panel a moment after it starts.
      sleep 0.5
      return 0
    fi
    kill -0 "$compositor_pid" 2>/dev/null || fail "Weston ended at its start: $(cat "$work_dir/weston.log")"
    sleep 0.1
  done
  fail "Weston did not start: $(cat "$work_dir/weston.log")"
}

# Starts a program as a Wayland session would: the X display is the compositor's
# business, not the program's. Arguments: the file for its standard error, then the
# executable and its arguments.
start_wayland_program() {
  local stderr_file="$1"
  shift
  start_program "$stderr_file" env -u DISPLAY "$@"
}
