#!/usr/bin/env bash
# Makes the Windows zip from a Windows build's bin folder: one folder, quillmere-VERSION,
# holding the program, the capture tool, both pictures, the licence and a short
# README.txt, each text with Windows line ends. The zip is written beside its name and
# moved over it when whole.
# Usage: packaging/windows/make-zip.sh BIN_DIR ZIP_FILE
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
if [ $# -ne 2 ]; then echo "usage: $0 BIN_DIR ZIP_FILE" >&2; exit 2; fi
bin_dir="$1" zip_file="$2"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")"
[ -n "$version" ] || { echo "$0: no version in debian/changelog" >&2; exit 1; }
for file in quillmere.exe quillmere-capture.exe heightmap.bmp texturemap.bmp; do
  [ -f "$bin_dir/$file" ] || { echo "$0: $bin_dir/$file is missing: build the Windows program first" >&2; exit 1; }
done

stage="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-zip.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
folder="$stage/quillmere-$version"
mkdir "$folder"
cp "$bin_dir/quillmere.exe" "$bin_dir/quillmere-capture.exe" "$bin_dir/heightmap.bmp" "$bin_dir/texturemap.bmp" \
  "$folder/"
sed 's/$/\r/' "$source_dir/LICENSE" >"$folder/LICENSE"
sed 's/$/\r/' "$source_dir/packaging/windows/README.txt" >"$folder/README.txt"
zip_dir="$(cd "$(dirname "$zip_file")" && pwd)"
partial="$zip_dir/.$(basename "$zip_file").partial"
(cd "$stage" && python3 -m zipfile -c "$partial" "quillmere-$version")
mv "$partial" "$zip_dir/$(basename "$zip_file")"
echo "$zip_dir/$(basename "$zip_file")"
