#!/usr/bin/env bash
# Builds Quillmere for another system or architecture on this amd64 machine and runs every
# test of that build that can run here, installing what is missing first (the cross
# compilers, the emulator, the other architecture's libraries).
# Usage: scripts/cross-build.sh arm64|windows [build-directory]
#   (default: build-arm64, build-windows)
#
# arm64: most tests run through the user-mode emulator as CTest starts them. Some start
# the build's programs themselves (the end-to-end scripts, the golden pictures' captures,
# a few suites through bash), which needs the kernel to hand arm64 programs to the
# emulator: the script registers it with binfmt_misc, mounting that first where it is not
# (through sudo when not run as root). Where that cannot be done, those tests are left out
# and the script says so; with QUILLMERE_E2E_TESTS_REQUIRED=1 (continuous integration) it
# fails instead.
#
# windows: the program and its tests built with mingw-w64, the tests run under Wine in a
# prefix inside the build folder, the program among them on Wine's Direct3D 8 on a virtual
# display, its frames measured against those of a native capture tool built in the
# folder's native/.
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
case "${1:-}" in
  arm64 | windows) ;;
  *) echo "usage: $0 arm64|windows [build-directory]" >&2; exit 2 ;;
esac
target="$1"
build_dir="${2:-build-$target}"

if [ "$target" = windows ]; then
  scripts/install-dependencies.sh windows
  # The prefix is made before the build, alone: the build runs programs under Wine (the
  # image generator, the suites listing their tests) several at a time. Its server then
  # stays for the whole run, so that no program starts while another's server is going
  # away, and goes with the script.
  mkdir -p "$build_dir/wine-prefix"
  prefix="$(cd "$build_dir/wine-prefix" && pwd)"
  wine_server="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
  # A server of the prefix's that a run before left lingering is waited for first.
  WINEPREFIX="$prefix" "$wine_server" -w
  WINEPREFIX="$prefix" "$wine_server" -p
  trap 'WINEPREFIX="$prefix" "$wine_server" -k 2>/dev/null || true' EXIT
  scripts/wine-run.sh "$prefix" cmd /c exit
  cmake -S . -B "$build_dir/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF \
    -DQUILLMERE_BENCHMARKS=OFF -DQUILLMERE_EMCMAKE=OFF
  cmake --build "$build_dir/native" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target quillmere-capture
  native_capture="$(cd "$build_dir/native/bin" && pwd)/quillmere-capture"
  # A warning is an error in the Windows build wherever it is made: it is made only here.
  cmake -S . -B "$build_dir" --toolchain "$PWD/cmake/windows-mingw.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQUILLMERE_NATIVE_CAPTURE="$native_capture"
  cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
  # Under Wine a test process now and then ends with status 1 before it prints a line (a
  # different case each time, never when run alone): such a case is run again, up to
  # three times in all, and fails only if it fails every time.
  ctest --test-dir "$build_dir" -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --output-on-failure --repeat until-pass:3
  exit 0
fi

scripts/install-dependencies.sh arm64

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
binfmt_folder=/proc/sys/fs/binfmt_misc
arm64_programs_run() { [ "$(head -n 1 "$binfmt_folder/qemu-aarch64" 2>/dev/null)" = enabled ]; }
if ! arm64_programs_run; then
  [ -e "$binfmt_folder/register" ] ||
    "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt_folder" 2>/dev/null || true
  "${sudo_cmd[@]}" update-binfmts --enable qemu-aarch64 >/dev/null 2>&1 || true
fi

excluded_labels=browser
# The docs' animation is made of the capture tool's 4:2:0 stream, whose conversion libyuv
# rounds one way with NEON and another with x86's vectors (the frames themselves are
# equal, as the golden tests show): the pictures are checked in the native build.
excluded_tests=(-E "^docs_pictures$")
if ! arm64_programs_run; then
  if [ "${QUILLMERE_E2E_TESTS_REQUIRED:-}" = 1 ]; then
    echo "$0: the kernel does not hand arm64 programs to the emulator (binfmt_misc), and every test must run" >&2
    exit 1
  fi
  echo "$0: the kernel does not hand arm64 programs to the emulator (binfmt_misc): the tests that start" \
    "arm64 programs themselves are left out" >&2
  excluded_labels="browser|e2e|golden"
  excluded_tests=(-E "^(docs_pictures|parameterised_case_names|packaging_install_layout|e2e_program_through_link|tools_capture_command_line|HeadlessDesktopExitTest[.]ExitProcessEndsTheProcessByDefault)$")
fi

cmake -S . -B "$build_dir" --toolchain "$PWD/cmake/arm64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMERE_EMCMAKE=OFF
cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
ctest --test-dir "$build_dir" -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --output-on-failure -LE "$excluded_labels" \
  "${excluded_tests[@]}"
