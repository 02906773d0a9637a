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

# The pixels of a PNG as the capture tool writes them (8-bit RGB or RGBA, not
# interlaced), decoded with the standard library alone.
python3 - "$fresh_dir" "$golden_dir" <<'PYTHON'
import pathlib
import shutil
import struct
import sys
import zlib

def pixels(path):
    data = path.read_bytes()
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    header = next(body for kind, body in chunks if kind == b"IHDR")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise SystemExit(f"{path}: not an 8-bit RGB or RGBA picture without interlacing")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                distances = (abs(guess - left), abs(guess - up), abs(guess - corner))
                row[x] = (row[x] + (left, up, corner)[distances.index(min(distances))]) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, channels, b"".join(rows)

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
