#!/usr/bin/env bash
# Makes the Windows installer from a Windows build's bin folder with wixl (msitools): the
# files of the zip in Program Files\Quillmere, as quillmere.wxs describes them, removed
# again when it is uninstalled. The installer is written beside its name and moved over
# it when whole.
# Usage: packaging/windows/make-msi.sh BIN_DIR MSI_FILE
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
if [ $# -ne 2 ]; then echo "usage: $0 BIN_DIR MSI_FILE" >&2; exit 2; fi
bin_dir="$1" msi_file="$2"
source "$(dirname "$0")/windows-files.sh"
command -v wixl >/dev/null || { echo "$0: wixl is not installed (scripts/install-dependencies.sh windows)" >&2; exit 1; }
read_windows_version

stage="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-msi.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
gather_windows_files "$bin_dir" "$stage"
# wixl reads each file's source beside the description.
cp "$windows_source_dir/packaging/windows/quillmere.wxs" "$stage/"
msi_dir="$(cd "$(dirname "$msi_file")" && pwd)"
partial="$msi_dir/.$(basename "$msi_file").partial"
(cd "$stage" && wixl --arch x64 --define "Version=$windows_version" --output "$partial" quillmere.wxs)
mv "$partial" "$msi_dir/$(basename "$msi_file")"
echo "$msi_dir/$(basename "$msi_file")"
