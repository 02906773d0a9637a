# Shared helpers of the Windows program's tests: the program, copied into a folder whose
# name is beyond ASCII, started under Wine in the build's prefix.
# Sourced after e2e-lib.sh; the tests set `set -euo pipefail` themselves.

windows_lib_folder="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine_run="$windows_lib_folder/../../scripts/wine-run.sh"
wine_server="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

# Ends every process of the prefix $1 (its desktop process among them, which keeps the
# display it first met and that display's modes) and waits for its server to go, so that
# this test's programs meet this test's display. The tests that use a display run one at
# a time, in a prefix of their own.
end_wine_session() {
  [ -d "$1" ] || return 0
  WINEPREFIX="$(cd "$1" && pwd)" "$wine_server" -k 2>/dev/null || true
  WINEPREFIX="$(cd "$1" && pwd)" "$wine_server" -w 2>/dev/null || true
}

# The prefix's session ends before the test and again with it.
use_wine_prefix() {
  wine_prefix="$1"
  end_wine_session "$wine_prefix"
  trap 'end_wine_session "$wine_prefix"; e2e_cleanup' EXIT
}

# Copies the program and the pictures named after it into "$work_dir/Quillmère ünï"
# (Wine's Z: drive is the root); the folder goes to install_dir, its Windows name to
# windows_install_dir. Arguments: the build's bin folder, then the pictures to copy.
install_windows_program() {
  local bin_dir="$1" picture
  shift
  install_dir="$work_dir/Quillmère ünï"
  mkdir "$install_dir"
  cp "$bin_dir/quillmere.exe" "$install_dir/"
  for picture in "$@"; do cp "$bin_dir/$picture" "$install_dir/"; done
  windows_install_dir="Z:$install_dir"
}

# Starts the installed program under Wine in the prefix $1, with its standard error in
# $2 and any further arguments as variables of its environment (WINEDEBUG=...).
start_windows_program() {
  local prefix="$1" stderr_file="$2"
  shift 2
  start_program "$stderr_file" env "$@" "$wine_run" "$prefix" "$install_dir/quillmere.exe"
}

# Starts Xorg on the dummy video driver (tests/windows/dummy-xorg.conf: 1024 x 768, with
# 640 x 480 among its modes) on a display number it picks itself, waits until it answers
# and exports DISPLAY. Skips (fails where every test must run) when Xorg cannot start.
start_dummy_xorg() {
  skip_unless_installed Xorg xrandr xprop
  local number_file="$work_dir/xorg-number" tries
  mkdir -p "$work_dir/xorg-configs"
  : >"$number_file"
  Xorg -config "$windows_lib_folder/dummy-xorg.conf" -configdir "$work_dir/xorg-configs" -displayfd 9 -noreset \
    -nolisten tcp -logfile "$work_dir/xorg.log" 9>"$number_file" >"$work_dir/xorg.out" 2>&1 &
  started_pids+=("$!")
  for ((tries = 0; tries < 100; tries++)); do
    if [ -s "$number_file" ]; then
      export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
      if xprop -root WM_NAME >/dev/null 2>&1; then return 0; fi
    fi
    kill -0 "${started_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  [ "${QUILLMERE_E2E_TESTS_REQUIRED:-}" != 1 ] || fail "Xorg on the dummy driver did not start: $(tail -5 "$work_dir/xorg.out")"
  echo "SKIP: Xorg on the dummy driver does not start here: $(tail -3 "$work_dir/xorg.out")"
  exit "$e2e_skip_status"
}

# The screen's current size by RandR, "WIDTHxHEIGHT".
current_mode() { xrandr | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }

# The arguments of a test that compares with the native capture tool: the build's bin
# folder into bin_dir, the Wine prefix (used as use_wine_prefix says), and the native tool
# into `capture`, without which the test fails.
take_arguments_with_native_capture() {
  bin_dir="$1"
  use_wine_prefix "$2"
  capture="$3"
  [ -x "$capture" ] || fail "no native capture tool at '$capture' (scripts/cross-build.sh windows builds one)"
}

# Fails unless the picture $1 is the native capture tool's frame 600 pixel for pixel; $2
# says what wrote it.
expect_native_frame_600() {
  "$capture" --frame 600 "$work_dir/native-600.png"
  local differing
  differing="$(compare -metric AE "$1" "$work_dir/native-600.png" null: 2>&1 || true)"
  [ "$differing" = 0 ] || fail "$2's frame 600 differs from the native tool's in $differing pixels"
}
