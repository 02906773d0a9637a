#!/usr/bin/env bash
# Builds Quillmere and runs every test, installing what is missing first.
# Usage: scripts/test.sh [build-directory]   (default: build)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

scripts/install-dependencies.sh test
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON -DQUILLMERE_BENCHMARKS=ON \
  -DQUILLMERE_SLOT_CHECKS=ON
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
