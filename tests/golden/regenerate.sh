#!/usr/bin/env bash
# Captures the golden pictures anew with the capture tool, after an intended change to
# what the program draws, and replaces only those whose decoded pixels changed: a
# picture whose pixels are the same stays as committed, whatever bytes its encoder
# would write today. Says which pictures changed. Look at them before committing them.
# Usage: tests/golden/regenerate.sh [build-directory]   (default: build)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/../.."
build_dir="${1:-build}"
golden_dir=tests/golden

cmake -S . -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target quillmere-capture
capture="$build_dir/bin/quillmere-capture"
fresh_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-golden.XXXXXX")"
trap 'rm -rf "$fresh_dir"' EXIT

"$capture" --frame 1 --normal-map "$fresh_dir/normal-map.png" "$fresh_dir/frame-0001.png"
for frame in 1800 3600 5400; do
  "$capture" --frame "$frame" "$fresh_dir/frame-$frame.png"
done
for frame in 1 1800 3600 5400; do
  "$capture" --frame "$frame" --stages 1 "$fresh_dir/frame-$(printf %04d "$frame")-one-stage.png"
done

# The committed pictures are compared by their decoded pixels (tests/support/png_pixels.py).
python3 - "$fresh_dir" "$golden_dir" <<'PYTHON'
import pathlib
import shutil
import sys

# No compiled copy of the module is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, "tests/support")
from png_pixels import pixels

fresh, golden = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
changed = []
for picture in sorted(fresh.glob("*.png")):
    committed = golden / picture.name
    if committed.exists() and pixels(committed) == pixels(picture):
        continue
    shutil.copyfile(picture, committed)
    changed.append(picture.name)
if changed:
    print(f"Changed in {golden}: " + ", ".join(changed) + "; look at them and compare them with git diff --stat.")
else:
    print(f"No picture in {golden} changed.")
PYTHON
