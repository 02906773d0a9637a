#!/usr/bin/env bash
# Every script and program a user may run answers --help: what it does and how it is
# called ("Usage: NAME" or "usage: NAME") on standard output, nothing on standard error,
# status 0, and nothing started on the way: none of the programs a script would run (a
# build, a package tool, a display, a compositor, a browser, an encoder, Wine), no file
# made in the source tree, the bin folder or the temporary folder. The scripts are found by
# walking the tree (every file under scripts/, tests/, fuzz/, tools/, bench/ and .ci/
# that opens with "#!"), the programs in the bin folder, so a new one is never left out.
# Usage: every-help.sh SOURCE_DIR BIN_DIR
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
source_dir="$(cd "$1" && pwd)"
bin_dir="$(cd "$2" && pwd)"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-every-help.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

# The demonstration reads no command line, by design: started with --help it would run as
# ever. The unsupported-device program is the demonstration with another device.
no_command_line=(quillmere quillmere-unsupported-device)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Stand-ins, first on PATH, for what a script would start: each one run writes its name
# in the log and fails.
stand_ins="$work_dir/stand-ins"
mkdir "$stand_ins"
for program in Xvfb Xwayland weston openbox xdotool cmake ctest make ninja c++ g++ clang clang++ emcc emcmake \
               apt-get sudo dpkg-buildpackage dpkg-source lintian chromium ffmpeg img2webp git \
               wine wine64 wineserver Xorg x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-strip zip; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$program" "$work_dir/started" >"$stand_ins/$program"
  chmod +x "$stand_ins/$program"
done

# The names in the source tree (its build folders and history aside) and in the bin folder.
tree_listing() {
  find "$source_dir" \( -path "$source_dir/build*" -o -path "$source_dir/.git" \) -prune -o -print
  find "$bin_dir"
}

# Arguments: the name the usage should give, then the command.
check_help() {
  local name="$1" status=0
  shift
  local temporary="$work_dir/tmp"
  mkdir "$temporary"
  tree_listing | sort >"$work_dir/before"
  : >"$work_dir/started"
  PATH="$stand_ins:$PATH" TMPDIR="$temporary" timeout 60 "$@" --help >"$work_dir/stdout" 2>"$work_dir/stderr" ||
    status=$?
  tree_listing | sort >"$work_dir/after"
  [ ! -s "$work_dir/started" ] || fail "$name --help started $(cat "$work_dir/started")"
  [ "$status" -eq 0 ] || fail "$name --help ended with status $status: $(cat "$work_dir/stderr")"
  grep -Eiq "usage: *([^ ]*/)?$(basename "$name")( |$)" "$work_dir/stdout" ||
    fail "$name --help printed no usage: $(cat "$work_dir/stdout")"
  [ ! -s "$work_dir/stderr" ] || fail "$name --help wrote to standard error: $(cat "$work_dir/stderr")"
  if ! diff "$work_dir/before" "$work_dir/after" >"$work_dir/made"; then
    fail "$name --help made or removed files: $(cat "$work_dir/made")"
  fi
  [ -z "$(ls -A "$temporary")" ] || fail "$name --help left files in the temporary folder: $(ls -A "$temporary")"
  rmdir "$temporary"
  echo "$name: --help as it should be"
}

script_folders=()
for folder in scripts tests fuzz tools bench .ci; do
  [ ! -d "$source_dir/$folder" ] || script_folders+=("$source_dir/$folder")
done
scripts=0
while IFS= read -r -d '' script; do
  head -c 2 "$script" | grep -q '^#!' || continue
  interpreter=bash
  head -n 1 "$script" | grep -q python3 && interpreter=python3
  check_help "${script#"$source_dir/"}" "$interpreter" "$script"
  scripts=$((scripts + 1))
done < <(find "${script_folders[@]}" -type f -print0 | sort -z)
[ "$scripts" -gt 0 ] || fail "no script found under $source_dir"

programs=0
for program in "$bin_dir"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  [[ " ${no_command_line[*]} " == *" $name "* ]] && continue
  check_help "$name" "$program"
  programs=$((programs + 1))
done
[ "$programs" -gt 0 ] || fail "no program found in $bin_dir"
echo "$scripts scripts and $programs programs answer --help"
