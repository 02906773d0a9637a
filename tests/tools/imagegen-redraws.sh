#!/usr/bin/env bash
# The image generator as the build runs it, at every build: a picture whose file was
# damaged, cut short or replaced is drawn again, byte for byte the one a fresh run draws,
# while a sound one is left untouched, its date kept, so that nothing made from it is
# made again. A folder that cannot be written into gives one line and status 1.
# Usage: imagegen-redraws.sh IMAGE_GENERATOR
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
tool="$1"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-imagegen.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work_dir/fresh" "$work_dir/kept"
"$tool" "$work_dir/fresh" || fail "the first drawing failed"
for picture in heightmap.bmp texturemap.bmp; do
  [ -s "$work_dir/fresh/$picture" ] || fail "$picture was not drawn"
done

# Each damage in turn on the height picture; the colour picture stays sound throughout.
cp "$work_dir/fresh/"*.bmp "$work_dir/kept/"
touch -d '2001-01-01 00:00:00' "$work_dir/kept/texturemap.bmp"
for damage in garbage truncated one-byte-changed longer empty; do
  case "$damage" in
    garbage) echo garbage >"$work_dir/kept/heightmap.bmp" ;;
    truncated) head -c 1000 "$work_dir/fresh/heightmap.bmp" >"$work_dir/kept/heightmap.bmp" ;;
    one-byte-changed)
      cp "$work_dir/fresh/heightmap.bmp" "$work_dir/kept/heightmap.bmp"
      printf '\x01' | dd of="$work_dir/kept/heightmap.bmp" bs=1 seek=5000 conv=notrunc status=none
      ;;
    longer) { cat "$work_dir/fresh/heightmap.bmp"; echo more; } >"$work_dir/kept/heightmap.bmp" ;;
    empty) : >"$work_dir/kept/heightmap.bmp" ;;
  esac
  "$tool" "$work_dir/kept" || fail "$damage: the drawing failed"
  cmp -s "$work_dir/fresh/heightmap.bmp" "$work_dir/kept/heightmap.bmp" ||
    fail "$damage: heightmap.bmp was not drawn again"
  cmp -s "$work_dir/fresh/texturemap.bmp" "$work_dir/kept/texturemap.bmp" || fail "$damage: texturemap.bmp changed"
  [ "$(stat -c %Y "$work_dir/kept/texturemap.bmp")" = "$(date -d '2001-01-01 00:00:00' +%s)" ] ||
    fail "$damage: the sound texturemap.bmp was written again"
done

# A "folder" that is a file cannot be written into, whoever runs the test.
status=0
"$tool" "$work_dir/fresh/heightmap.bmp" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 1 ] || fail "a file named as the folder ended with status $status, expected 1"
[ "$(wc -l <"$work_dir/stderr")" -eq 1 ] || fail "expected one line: $(cat "$work_dir/stderr")"
grep -q '^quillmere-imagegen: ' "$work_dir/stderr" || fail "the line is not headed: $(cat "$work_dir/stderr")"
echo "imagegen-redraws: all passed"
