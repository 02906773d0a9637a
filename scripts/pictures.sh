#!/usr/bin/env bash
# Makes the pictures in docs/ with the capture tool: frame.png, the frame the README shows
# (loop iteration 600); relief.png, the same frame drawn with the one-stage set-up;
# normal-map.png, the normal map's colours (its alpha, the heights, left out, for a page
# would show the picture through it); and orbit.webp, a looping animation of one whole orbit
# of the light (every 48th of its 7200 frames, 25 a second, six seconds, cropped to the
# light's circle and reduced to 272 x 272), encoded by ffmpeg's libwebp with fixed
# settings on one thread, so that the same tools make the same bytes. A PNG whose pixels
# are unchanged, and an animation whose bytes are, stays as committed. Says which changed.
# With --check it only compares: it makes the pictures in a temporary folder, builds
# nothing, and ends with 1 naming each picture in docs/ that differs (77 without ffmpeg).
# Usage: scripts/pictures.sh [--check] [build-directory]   (default: build)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
case "${1:-}" in
  -*) echo "usage: scripts/pictures.sh [--check] [build-directory]" >&2; exit 2 ;;
esac
build_dir="${1:-build}"
if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "scripts/pictures.sh: ffmpeg is not installed (scripts/install-dependencies.sh test installs it)" >&2
  if $check; then exit 77; fi
  exit 1
fi
if ! $check; then
  cmake -S . -B "$build_dir" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target quillmere-capture >/dev/null
fi
capture="$build_dir/bin/quillmere-capture"
if [ ! -x "$capture" ]; then
  echo "scripts/pictures.sh: no capture tool in $build_dir/bin; build it first" >&2
  exit 1
fi
fresh_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-pictures.XXXXXX")"
trap 'rm -rf "$fresh_dir"' EXIT

"$capture" --frame 600 --normal-map "$fresh_dir/normal-map-with-heights.png" "$fresh_dir/frame.png"
ffmpeg -nostdin -hide_banner -loglevel error -i "$fresh_dir/normal-map-with-heights.png" -pix_fmt rgb24 \
  "$fresh_dir/normal-map.png"
rm "$fresh_dir/normal-map-with-heights.png"
"$capture" --frame 600 --stages 1 "$fresh_dir/relief.png"
# The light's circle, radius 200 around the frame's centre, with its point's pixel and a
# little black around it; the stream goes to ffmpeg without leaving 4:2:0, as WebP keeps it.
"$capture" --count 7200 - |
  ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i - -filter_threads 1 \
    -vf "select=not(mod(n\,48)),crop=408:408:116:36,scale=272:272:flags=bicubic,setpts=N/(25*TB)" -r 25 \
    -c:v libwebp_anim -lossless 0 -quality 80 -compression_level 6 -loop 0 -an "$fresh_dir/orbit.webp"

/usr/bin/python3 - "$fresh_dir" docs "$check" <<'PYTHON'
import pathlib
import shutil
import sys

# No compiled copy of the module is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, "tests/support")
from png_pixels import pixels

fresh, committed_dir, check = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3] == "true"

def same(made, committed):
    if not committed.exists():
        return False
    if made.suffix == ".png":
        return pixels(made) == pixels(committed)
    return made.read_bytes() == committed.read_bytes()

changed = [made.name for made in sorted(fresh.iterdir()) if not same(made, committed_dir / made.name)]
if check:
    if changed:
        sys.exit(f"scripts/pictures.sh: not what the script makes in {committed_dir}: " + ", ".join(changed) +
                 "; run scripts/pictures.sh and commit the pictures it writes")
    print(f"The pictures in {committed_dir} are what the script makes.")
elif changed:
    for name in changed:
        shutil.copyfile(fresh / name, committed_dir / name)
    print(f"Changed in {committed_dir}: " + ", ".join(changed) + "; look at them before committing them.")
else:
    print(f"No picture in {committed_dir} changed.")
PYTHON
