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
source "$(dirname "$0")/windows-files.sh"
read_windows_version

stage="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-zip.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
folder="$stage/quillmere-$windows_version"
mkdir "$folder"
gather_windows_files "$bin_dir" "$folder"
zip_dir="$(cd "$(dirname "$zip_file")" && pwd)"
partial="$zip_dir/.$(basename "$zip_file").partial"
(cd "$stage" && python3 -m zipfile -c "$partial" "quillmere-$windows_version")
mv "$partial" "$zip_dir/$(basename "$zip_file")"
echo "$zip_dir/$(basename "$zip_file")"
