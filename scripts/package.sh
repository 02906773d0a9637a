#!/usr/bin/env bash
# Builds the Debian package of the demonstration and its capture tool from this source
# tree, installing what is missing first, and fetching nothing else. The tree is copied
# into the package folder first, so that the build leaves the source tree as it was.
# Usage: scripts/package.sh [package-folder]   (default: build-package)
# The package, its .buildinfo and .changes, and the source package land in the folder.
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
package_dir="${1:-build-package}"

scripts/install-dependencies.sh package
version="$(dpkg-parsechangelog --show-field Version)"
source_copy="$package_dir/quillmere-$version"
rm -rf "$package_dir"
mkdir -p "$source_copy"
# The build folders and the repository's history are no part of the source package.
tar --exclude='./build*' --exclude=./.git --exclude=./.cache --exclude=./compile_commands.json -cf - . |
  tar -xf - -C "$source_copy"
(cd "$source_copy" && dpkg-buildpackage --no-sign --jobs="$(nproc)")
ls "$package_dir"/*.deb
