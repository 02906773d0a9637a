#!/usr/bin/env bash
# Installs the Debian packages that Quillmere needs and that are missing.
# Usage: scripts/install-dependencies.sh run|web|test|package
set -euo pipefail

# The desktop services use Xlib beside SDL, so the build finds it itself, and the
# Wayland client library with the viewporter protocol's description and its scanner.
build_packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev libyuv-dev
                libwayland-dev libwayland-bin wayland-protocols)
# On Wayland, SDL draws the window's frame through libdecor, whose drawing comes in a
# plugin that apt leaves out without the recommended packages.
run_packages=(libdecor-0-plugin-1-cairo)
# The web page: Emscripten for the program as WebAssembly, Python to serve it.
web_packages=(emscripten python3)
# Tests, sanitizers, the fuzzer, benchmarks, the end-to-end tests under a virtual display
# (XFixes shows them the pointer) and on a Wayland compositor nested on one (with what
# the program needs to run there), the layers' check, the web page's tests in headless
# Chromium, and ffmpeg, which reads the capture tool's video stream back.
test_packages=(python3 googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
               xvfb xauth openbox xdotool imagemagick x11-apps x11-utils libxfixes-dev
               weston "${run_packages[@]}" "${web_packages[@]}" chromium ffmpeg)
# The Debian package: Debian's build tools, and the checkers of the package, its desktop
# entry and its AppStream metadata.
package_packages=(debhelper dpkg-dev lintian desktop-file-utils appstream)

case "${1:-}" in
  run) wanted=("${build_packages[@]}" "${run_packages[@]}") ;;
  web) wanted=("${build_packages[@]}" "${web_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  *) echo "usage: $0 run|web|test|package" >&2; exit 2 ;;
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
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
