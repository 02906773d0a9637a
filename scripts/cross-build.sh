#!/usr/bin/env bash
# Builds Quillmere for another architecture on this amd64 machine and runs every test of
# that build under the user-mode emulator, installing what is missing first (the cross
# compilers, the emulator, the other architecture's libraries).
# Usage: scripts/cross-build.sh arm64 [build-directory]   (default: build-arm64)
#
# Most tests run through the emulator as CTest starts them. Some start the build's programs
# themselves (the end-to-end scripts, the golden pictures' captures, a few suites through
# bash), which needs the kernel to hand arm64 programs to the emulator: the script
# registers it with binfmt_misc, mounting that first where it is not (through sudo when
# not run as root). Where that cannot be done, those tests are left out and the script
# says so; with QUILLMERE_E2E_TESTS_REQUIRED=1 (continuous integration) it fails instead.
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
case "${1:-}" in
  arm64) ;;
  *) echo "usage: $0 arm64 [build-directory]" >&2; exit 2 ;;
esac
build_dir="${2:-build-arm64}"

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
