#!/usr/bin/env bash
# Builds Quillmere and starts the demonstration, installing what is missing first.
# Usage: scripts/run.sh
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh run
# The demonstration alone: running it needs none of the test packages. scripts/test.sh
# turns the tests back on in the same build folder.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"
exec build/bin/quillmere
