#!/usr/bin/env bash
# Builds the Debian package of the demonstration and its capture tool from this source
# tree, installing what is missing first, and fetching nothing else. The source package
# holds the files git tracks, as the working tree has them, copied into the package
# folder, so that no untracked file reaches it and the build leaves the tree as it was.
# Debian's tools write their output into package.log in the package folder; a failure
# prints it.
# Usage: scripts/package.sh [--arch arm64 | --windows] [package-folder]
#   (default folder: build-package, build-package-arm64 for arm64, build-package-windows)
# The package, its .buildinfo and .changes land in the folder, with the source package
# for this machine's own architecture; --arch arm64 cross-builds the arm64 package alone.
# --windows cross-builds the Windows program (Release, stripped) in the folder and makes
# quillmere-VERSION-windows.zip there (the program, the capture tool, both pictures,
# LICENSE, README.txt) and quillmere-VERSION-windows.msi, which installs the same files.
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
  cmake --build "$package_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target quillmere quillmere-capture
  x86_64-w64-mingw32-strip "$package_dir/bin/quillmere.exe" "$package_dir/bin/quillmere-capture.exe"
  version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' debian/changelog)"
  packaging/windows/make-zip.sh "$package_dir/bin" "$package_dir/quillmere-$version-windows.zip"
  packaging/windows/make-msi.sh "$package_dir/bin" "$package_dir/quillmere-$version-windows.msi"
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
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "$0: not a git checkout: the source package is made of the files git tracks" >&2
  exit 1
fi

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
log="$(cd "$package_dir" && pwd)/package.log"
echo "Copying the files git tracks into $source_copy"
# A tracked file deleted from the working tree is left out, as git would commit it.
git ls-files -z | while IFS= read -r -d '' file; do
  if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
done | tar --null --no-recursion --files-from=- -cf - | tar -xf - -C "$source_copy"
echo "Building the package with dpkg-buildpackage (its output goes to $log)"
if ! (cd "$source_copy" && dpkg-buildpackage --no-sign --jobs="$(nproc)" "${build_options[@]}") >"$log" 2>&1; then
  cat "$log" >&2
  echo "$0: dpkg-buildpackage failed; its output is above and in $log" >&2
  exit 1
fi
ls "$package_dir"/*.deb
