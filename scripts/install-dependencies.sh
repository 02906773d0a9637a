#!/usr/bin/env bash
# Installs the Debian packages that Quillmere needs and that are missing.
# Usage: scripts/install-dependencies.sh run|web|test|package|arm64|arm64-package|windows
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi

# The desktop services use Xlib beside SDL (with RandR for the X screen's monitors), so
# the build finds it itself, and the Wayland client library with the viewporter
# protocol's description and its scanner. The capture tool's pictures are deflated by
# zlib; the tests read them back through libpng.
build_packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libxrandr-dev zlib1g-dev libpng-dev libyuv-dev
                libwayland-dev libwayland-bin wayland-protocols)
# On arm64 the device's 128-bit kernels are carried out as NEON through SIMDe's headers.
[ "$(dpkg --print-architecture)" != arm64 ] || build_packages+=(libsimde-dev)
# On Wayland, SDL draws the window's frame through libdecor, whose drawing comes in a
# plugin that apt leaves out without the recommended packages.
run_packages=(libdecor-0-plugin-1-cairo)
# The web page: Emscripten for the program as WebAssembly, Python to serve it.
web_packages=(emscripten python3)
# Tests, sanitizers, the fuzzer, benchmarks, the end-to-end tests under a virtual display
# (XFixes shows them the pointer, xrandr splits its screen into monitors) and on a Wayland
# compositor nested on one (with what the program needs to run there), zenity, through
# which SDL shows message boxes where it is installed (the tests also hide it, so both
# ways run), the layers' check, the web page's tests in headless Chromium, ffmpeg, which
# reads the capture tool's video stream back, git and dpkg-dev, with which the source
# package is made of the files git tracks.
test_packages=(python3 git dpkg-dev googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
               xvfb xauth openbox xdotool imagemagick x11-apps x11-utils x11-xserver-utils libxfixes-dev
               weston zenity "${run_packages[@]}" "${web_packages[@]}" chromium ffmpeg)
# valgrind's memory checker over the real program, on X and on Wayland; GNOME's and KDE's
# compositors (mutter, kwin) for the end-to-end tests on the desktops people run, each
# with a session bus of its own (dbus-run-session).
test_packages+=(valgrind mutter kwin-wayland dbus-daemon)
# The Debian package: Debian's build tools, and the checkers of the package, its desktop
# entry and its AppStream metadata.
package_packages=(debhelper dpkg-dev lintian desktop-file-utils appstream)
# The arm64 build beside this machine's own: the cross compilers, the user-mode emulator
# that runs its programs (binfmt-support lets the kernel hand them to it), SIMDe for the
# 128-bit kernels as NEON, and the arm64 libraries from the arm64 architecture that dpkg
# is told of first. The tests run arm64 programs on this machine's tools (Xvfb, bash).
arm64_build_packages=(g++-aarch64-linux-gnu qemu-user-static binfmt-support libsimde-dev
                      libsdl2-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64 zlib1g-dev:arm64 libpng-dev:arm64
                      libyuv-dev:arm64 libwayland-dev:arm64 pkg-config:arm64)
arm64_test_packages=(libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64 libxfixes-dev:arm64
                     libdecor-0-plugin-1-cairo:arm64)

# The Windows build: the mingw-w64 cross compilers (with their headers, d3d8.h among
# them) and zlib built for them (the capture tool's pictures), Wine to run what they
# build, GoogleTest's sources to build for it, and the native build with the virtual
# display and the screenshot tools for the program's test, Xorg's dummy video driver and
# RandR's tool for the test of a real mode switch, Python, which makes and unpacks the
# zip, and wixl, which makes the installer.
windows_packages=(g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64 googletest xvfb xauth xdotool imagemagick x11-utils
                  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils python3 wixl)

case "${1:-}" in
  run) wanted=("${build_packages[@]}" "${run_packages[@]}") ;;
  web) wanted=("${build_packages[@]}" "${web_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  arm64) wanted=("${build_packages[@]}" "${test_packages[@]}" "${arm64_build_packages[@]}"
                 "${arm64_test_packages[@]}") ;;
  arm64-package) wanted=("${build_packages[@]}" "${package_packages[@]}" "${arm64_build_packages[@]}") ;;
  windows) wanted=("${build_packages[@]}" "${windows_packages[@]}") ;;
  *) echo "usage: $0 run|web|test|package|arm64|arm64-package|windows" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "$0: missing packages: ${missing[*]}" >&2
    echo "Install them as root (sudo is not installed), then run the command again:" >&2
    echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
case "${1}" in
  arm64*)
    # Multi-Arch packages keep one version across architectures, so adding arm64 may
    # upgrade some of this machine's own packages to the release's current versions.
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      "${sudo_cmd[@]}" dpkg --add-architecture arm64
    fi
    ;;
esac
# Another install on the machine may hold dpkg's lock; this one waits for it a while.
apt_options=(-o DPkg::Lock::Timeout=300)
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}"
