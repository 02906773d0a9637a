#!/usr/bin/env bash
# Builds Quillmere and starts the demonstration, installing what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh run
# The demonstration alone: running it needs none of the test packages. scripts/test.sh
# turns the tests back on in the same build folder.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"
exec build/bin/quillmere
