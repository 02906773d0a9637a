#!/usr/bin/env bash
# Builds Quillmere and runs every test, installing what is missing first.
# Usage: scripts/test.sh [build-directory]   (default: build)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

scripts/install-dependencies.sh test
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON -DQUILLMERE_BENCHMARKS=ON
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
# Where the Windows cross compilers and Wine are installed, the Windows build and its
# tests under Wine too (scripts/cross-build.sh windows installs them).
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 &&
  { command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ]; }; then
  scripts/cross-build.sh windows "$build_dir-windows"
fi
