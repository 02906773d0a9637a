# What the Windows zip and installer hold, gathered from a Windows build's bin folder:
# sourced by make-zip.sh and make-msi.sh, after `set -euo pipefail`.

windows_source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The version, from debian/changelog, into windows_version.
read_windows_version() {
  windows_version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$windows_source_dir/debian/changelog")"
  [ -n "$windows_version" ] || { echo "$0: no version in debian/changelog" >&2; exit 1; }
}

# Copies the program, the capture tool, both pictures, the licence and README.txt (the
# texts with Windows line ends) from the bin folder $1 into the existing folder $2.
gather_windows_files() {
  local bin_dir="$1" folder="$2" file
  for file in quillmere.exe quillmere-capture.exe heightmap.bmp texturemap.bmp; do
    [ -f "$bin_dir/$file" ] || { echo "$0: $bin_dir/$file is missing: build the Windows program first" >&2; exit 1; }
  done
  cp "$bin_dir/quillmere.exe" "$bin_dir/quillmere-capture.exe" "$bin_dir/heightmap.bmp" "$bin_dir/texturemap.bmp" \
    "$folder/"
  sed 's/$/\r/' "$windows_source_dir/LICENSE" >"$folder/LICENSE"
  sed 's/$/\r/' "$windows_source_dir/packaging/windows/README.txt" >"$folder/README.txt"
}
