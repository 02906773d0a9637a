#!/usr/bin/env bash
# Builds the BMP-loading fuzzer with clang in build-fuzz and runs it for SECONDS
# (default 60) on a copy of the seed corpus. A finding stops the run with a non-zero
# status and leaves the input in build-fuzz/imaging-findings/.
# Usage: fuzz/imaging/run.sh [SECONDS]
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target imaging_fuzzer -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/fuzz/imaging/corpus/"*.bmp "$work/"
mkdir -p "$build/imaging-findings"
"$build/bin/imaging_fuzzer" "$work" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/imaging-findings/"
