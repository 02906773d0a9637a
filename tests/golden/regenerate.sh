#!/usr/bin/env bash
# Writes the golden pictures anew with the capture tool, after an intended change to
# what the program draws. Look at the new pictures before committing them.
# Usage: tests/golden/regenerate.sh [build-directory]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="${1:-build}"
golden_dir=tests/golden

cmake -S . -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target quillmere-capture
capture="$build_dir/bin/quillmere-capture"

"$capture" --frame 1 --normal-map "$golden_dir/normal-map.png" "$golden_dir/frame-0001.png"
for frame in 1800 3600 5400; do
  "$capture" --frame "$frame" "$golden_dir/frame-$frame.png"
done
for frame in 1 1800 3600 5400; do
  "$capture" --frame "$frame" --stages 1 "$golden_dir/frame-$(printf %04d "$frame")-one-stage.png"
done
echo "Golden pictures written to $golden_dir; compare them with git diff --stat and an image viewer."
