#!/usr/bin/env bash
# Builds the Debian package of the demonstration and its capture tool from this source
# tree, installing what is missing first, and fetching nothing else. The tree is copied
# into the package folder first, so that the build leaves the source tree as it was.
# Usage: scripts/package.sh [--arch arm64] [package-folder]
#   (default folder: build-package, or build-package-arm64 for arm64)
# The package, its .buildinfo and .changes land in the folder, with the source package
# for this machine's own architecture; --arch arm64 cross-builds the arm64 package alone.
set -euo pipefail
cd "$(dirname "$0")/.."
architecture=""
if [ "${1:-}" = --arch ]; then
  case "${2:-}" in
    arm64) architecture=arm64 ;;
    *) echo "usage: $0 [--arch arm64] [package-folder]" >&2; exit 2 ;;
  esac
  shift 2
fi
case "${1:-}" in
  -*) echo "usage: $0 [--arch arm64] [package-folder]" >&2; exit 2 ;;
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
