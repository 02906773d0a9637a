#!/usr/bin/env bash
# Builds the Debian package of the demonstration and its capture tool from this source
# tree, installing what is missing first, and fetching nothing else. The tree is copied
# into the package folder first, so that the build leaves the source tree as it was.
# Usage: scripts/package.sh [--arch arm64 | --windows] [package-folder]
#   (default folder: build-package, build-package-arm64 for arm64, build-package-windows)
# The package, its .buildinfo and .changes land in the folder, with the source package
# for this machine's own architecture; --arch arm64 cross-builds the arm64 package alone.
# --windows cross-builds the Windows program (Release, stripped) in the folder and makes
# quillmere-VERSION-windows.zip there: the program, both pictures, LICENSE, README.txt.
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
if [ "${1:-}" = --windows ]; then
  case "${2:-}" in
    -*) echo "usage: $0 [--arch arm64 | --windows] [package-folder]" >&2; exit 2 ;;
  esac
  package_dir="${2:-build-package-windows}"
  scripts/install-dependencies.sh windows
  mkdir -p "$package_dir/wine-prefix"
  # The build draws the pictures with its own image generator under Wine.
  scripts/wine-run.sh "$package_dir/wine-prefix" cmd /c exit
  cmake -S . -B "$package_dir" --toolchain "$PWD/cmake/windows-mingw.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCHMARKS=OFF
  cmake --build "$package_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target quillmere
  x86_64-w64-mingw32-strip "$package_dir/bin/quillmere.exe"
  version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' debian/changelog)"
  packaging/windows/make-zip.sh "$package_dir/bin" "$package_dir/quillmere-$version-windows.zip"
  exit 0
fi
architecture=""
if [ "${1:-}" = --arch ]; then
  case "${2:-}" in
    arm64) architecture=arm64 ;;
    *) echo "usage: $0 [--arch arm64 | --windows] [package-folder]" >&2; exit 2 ;;
  esac
  shift 2
fi
case "${1:-}" in
  -*) echo "usage: $0 [--arch arm64 | --windows] [package-folder]" >&2; exit 2 ;;
esac

build_options=()
if [ -n "$architecture" ]; then
  package_dir="${1:-build-package-$architecture}"
  scripts/install-dependencies.sh "$architecture-package"
  # The cross profile brings in the emulator that runs the build's own programs.
  build_options=(--host-arch "$architecture" --build-profiles=cross --build=any)
else
  package_dir="${1:-build-package}"
  scripts/install-dependencies.sh package
fi
version="$(dpkg-parsechangelog --show-field Version)"
source_copy="$package_dir/quillmere-$version"
rm -rf "$package_dir"
mkdir -p "$source_copy"
# The build folders and the repository's history are no part of the source package.
tar --exclude='./build*' --exclude=./.git --exclude=./.cache --exclude=./compile_commands.json -cf - . |
  tar -xf - -C "$source_copy"
(cd "$source_copy" && dpkg-buildpackage --no-sign --jobs="$(nproc)" "${build_options[@]}")
ls "$package_dir"/*.deb
