#!/usr/bin/env bash
# Builds the BMP-loading fuzzer with clang in build-fuzz and runs it for SECONDS
# (default 60) on a copy of the seed corpus, with inputs up to 96 KiB. A finding,
# undefined behaviour included, stops the run with a non-zero status and leaves the
# input in build-fuzz/imaging-findings/.
# Before fuzzing, a canary built with the same options must stop at its undefined
# behaviour; if it runs on, the fuzzer would forgive such a finding, and this fails.
# Usage: fuzz/imaging/run.sh [SECONDS]
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
seconds="${1:-60}"
# The fuzzer would take anything else for no limit at all and run on for ever.
if ! [[ "$seconds" =~ ^[1-9][0-9]{0,6}$ ]] || [ $# -gt 1 ]; then
  echo "run.sh: SECONDS must be a whole number of seconds from 1 to 9999999, not '$*'" >&2
  echo "usage: fuzz/imaging/run.sh [SECONDS]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target imaging_fuzzer undefined_behaviour_canary -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'x' >"$work/canary-input"
if "$build/bin/undefined_behaviour_canary" -artifact_prefix="$work/" "$work/canary-input" >"$work/canary.log" 2>&1 \
  || ! grep -q "runtime error" "$work/canary.log"; then
  cat "$work/canary.log" >&2
  echo "run.sh: the canary's undefined behaviour did not end its run; the fuzzer would forgive it" >&2
  exit 1
fi

mkdir -p "$work/corpus" "$build/imaging-findings"
cp "$root/fuzz/imaging/corpus/"*.bmp "$work/corpus/"
# Inputs reach past the file reader's first 64 KiB piece (the largest seed is one such).
"$build/bin/imaging_fuzzer" "$work/corpus" -max_total_time="$seconds" -max_len=98304 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/imaging-findings/"
