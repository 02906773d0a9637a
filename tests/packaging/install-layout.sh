#!/usr/bin/env bash
# What `cmake --install` lays out: both executables in lib/quillmere with links to their
# pictures beside them, links to both on PATH, the desktop entry, the 256 x 256 icon, the
# AppStream metadata and the manual pages; and the capture tool, started through its link
# from another folder, finds the pictures and writes the same frame as the build's.
# Usage: install-layout.sh BUILD_DIR
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
build_dir="$(cd "$1" && pwd)"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-install.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix="$work_dir/usr"
cmake --install "$build_dir" --prefix "$prefix" >"$work_dir/install.log" || fail "cmake --install: $(cat "$work_dir/install.log")"

for program in quillmere quillmere-capture; do
  [ -x "$prefix/lib/quillmere/$program" ] && [ ! -L "$prefix/lib/quillmere/$program" ] ||
    fail "lib/quillmere/$program is not an executable file"
  [ -L "$prefix/bin/$program" ] || fail "bin/$program is not a link"
  [ "$(readlink -f "$prefix/bin/$program")" = "$prefix/lib/quillmere/$program" ] ||
    fail "bin/$program leads to $(readlink -f "$prefix/bin/$program")"
done
for picture in heightmap.bmp texturemap.bmp; do
  [ -f "$prefix/share/quillmere/$picture" ] || fail "share/quillmere/$picture is missing"
  [ "$(readlink -f "$prefix/lib/quillmere/$picture")" = "$prefix/share/quillmere/$picture" ] ||
    fail "lib/quillmere/$picture does not lead to share/quillmere/$picture"
  cmp -s "$prefix/share/quillmere/$picture" "$build_dir/bin/$picture" || fail "$picture differs from the build's"
done
for file in share/applications/quillmere.desktop share/metainfo/io.github.quillmere.quillmere.metainfo.xml \
  share/man/man1/quillmere.1 share/man/man1/quillmere-capture.1; do
  [ -s "$prefix/$file" ] || fail "$file is missing"
done
# A PNG's width and height are the two big-endian words after its header's name.
icon="$prefix/share/icons/hicolor/256x256/apps/quillmere.png"
[ -s "$icon" ] || fail "the icon is missing"
[ "$(od -An -tx1 -j12 -N12 "$icon" | tr -d ' \n')" = "494844520000010000000100" ] ||
  fail "the icon is not a 256 x 256 PNG: $(od -An -tx1 -N24 "$icon")"

mkdir "$work_dir/elsewhere"
cd "$work_dir/elsewhere"
"$prefix/bin/quillmere-capture" "$work_dir/installed.png" || fail "the installed capture tool failed"
"$build_dir/bin/quillmere-capture" "$work_dir/built.png" || fail "the build's capture tool failed"
cmp -s "$work_dir/installed.png" "$work_dir/built.png" || fail "the installed capture tool's frame differs from the build's"
echo "installed in $prefix as expected; the capture tool through its link writes the build's frame"
