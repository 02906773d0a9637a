# Shared helpers of the end-to-end tests on Wayland: a real compositor with a seat
# (Weston, mutter or kwin, nested in a window of its own on a virtual X display), and the program started
# as a Wayland desktop starts it: no X display named, the compositor's socket named.
# Sourced after e2e-lib.sh.

# Starts Xvfb of the size, then a compositor nested on it, its output covering the X
# display, on a socket of this test's own, and waits until clients can connect. The
# screenshots of the X display then show the compositor's output, and xdotool's clicks
# reach it. The compositor: weston (the default; its own renderer, pixman, needs no
# OpenGL, and it never blanks or locks the screen while the test runs), mutter (GNOME's)
# or kwin (KDE's), the last two each with a session bus of its own. Exports
# WAYLAND_DISPLAY; compositor_pid is the compositor's own process.
# Arguments: width height [compositor], then any further arguments for Weston.
start_nested_compositor() {
  local width="$1" height="$2" compositor="${3:-weston}"
  shift $(($# < 3 ? $# : 3))
  case "$compositor" in
    weston) skip_unless_installed weston ;;
    mutter) skip_unless_installed mutter dbus-run-session ;;
    kwin) skip_unless_installed kwin_wayland dbus-run-session ;;
    *) fail "no compositor called $compositor" ;;
  esac
  start_display "$width" "$height"
  display_server_pid="${started_pids[-1]}"
  local socket="quillmere-e2e-$$-${DISPLAY#:}" log="$work_dir/$compositor.log" ready
  local pid_file="$work_dir/$compositor.pid"
  rm -f "$pid_file"
  case "$compositor" in
    weston)
      # Weston's outputs lie side by side, each at the scale given, and together cover the
      # X display.
      local argument outputs=1 scale=1
      for argument in "$@"; do
        case "$argument" in
          --output-count=*) outputs="${argument#--output-count=}" ;;
          --scale=*) scale="${argument#--scale=}" ;;
        esac
      done
      weston --backend=x11-backend.so --use-pixman --width="$((width / outputs / scale))" \
        --height="$((height / scale))" --idle-time=0 --socket="$socket" "$@" >"$log" 2>&1 &
      echo "$!" >"$pid_file"
      # The desktop shell's client is the last thing Weston starts before it serves.
      ready="launching '.*weston-desktop-shell'"
      ;;
    mutter)
      # The nested output takes the size its debugging mode names.
      MUTTER_DEBUG_DUMMY_MODE_SPECS="${width}x${height}" dbus-run-session -- sh -c 'echo "$$" >"$1"; shift; exec "$@"' \
        sh "$pid_file" mutter --nested --wayland --no-x11 --wayland-display="$socket" >"$log" 2>&1 &
      ready="Using Wayland display name"
      ;;
    kwin)
      # Debian's kwin_wayland carries a file capability (to raise its own limits) that an
      # unprivileged container refuses to run ("Operation not permitted"); a copy has none.
      cp /usr/bin/kwin_wayland "$work_dir/kwin_wayland"
      dbus-run-session -- sh -c 'echo "$$" >"$1"; shift; exec "$@"' sh "$pid_file" "$work_dir/kwin_wayland" \
        --x11-display "$DISPLAY" --socket "$socket" --width "$width" --height "$height" --no-lockscreen \
        --no-global-shortcuts --no-kactivities >"$log" 2>&1 &
      ready=""
      ;;
  esac
  started_pids+=("$!")
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    compositor_pid="$(cat "$pid_file" 2>/dev/null || true)"
    if [ -n "$compositor_pid" ] && [ -S "$XDG_RUNTIME_DIR/$socket" ] && { [ -z "$ready" ] || grep -q "$ready" "$log"; }; then
      started_pids+=("$compositor_pid")
      export WAYLAND_DISPLAY="$socket"
      if [ "$compositor" = weston ] && [ "$outputs" -gt 1 ]; then place_weston_outputs "$outputs" "$((width / outputs))"; fi
      # The shell paints its background and panel a moment after it starts.
      sleep 0.5
      return 0
    fi
    [ -z "$compositor_pid" ] || kill -0 "$compositor_pid" 2>/dev/null ||
      fail "$compositor ended at its start: $(cat "$log")"
    sleep 0.1
  done
  fail "$compositor did not start: $(cat "$log")"
}

# Moves the X windows of Weston's $1 outputs side by side, each $2 pixels wide, in the
# order Weston names them (screen0, screen1, ...); without a window manager all lie at
# the X display's corner.
place_weston_outputs() {
  local index window
  for ((index = 0; index < $1; index++)); do
    window="$(xwininfo -name "Weston Compositor - screen$index" | awk '/Window id:/ { print $4 }')"
    [ -n "$window" ] || fail "no window of Weston's output screen$index"
    xdotool windowmove "$window" $((index * $2)) 0
  done
}

# Ends the compositor and the X display started last, for a test that goes on with another.
stop_nested_compositor() {
  local pid
  for pid in "$compositor_pid" "$display_server_pid"; do
    kill "$pid" 2>/dev/null || true
    # A child of the test's is waited for; mutter and kwin are their session's children.
    wait "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  done
}

# Starts a program as a Wayland session would: the X display is the compositor's
# business, not the program's. Arguments: the file for its standard error, then the
# executable and its arguments.
start_wayland_program() {
  local stderr_file="$1"
  shift
  start_program "$stderr_file" env -u DISPLAY "$@"
}
