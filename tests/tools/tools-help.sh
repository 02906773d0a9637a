#!/usr/bin/env bash
# The internal tools' command lines: --help prints the usage, headed "usage: NAME", on
# standard output only and ends with 0; an unknown option ends with 2 and every line on
# standard error is headed with the tool's name.
# Usage: tools-help.sh TOOL...
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-tools-help.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in "$@"; do
  name="$(basename "$tool")"
  status=0
  "$tool" --help >"$work_dir/stdout" 2>"$work_dir/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "$name --help ended with status $status"
  head -n 1 "$work_dir/stdout" | grep -q "^usage: $name" || fail "$name --help printed no usage: $(cat "$work_dir/stdout")"
  [ ! -s "$work_dir/stderr" ] || fail "$name --help wrote to standard error: $(cat "$work_dir/stderr")"

  status=0
  "$tool" --no-such-option >"$work_dir/stdout" 2>"$work_dir/stderr" || status=$?
  [ "$status" -eq 2 ] || fail "$name --no-such-option ended with status $status, expected 2"
  [ -s "$work_dir/stderr" ] || fail "$name --no-such-option gave no reason"
  if grep -v "^$name: " "$work_dir/stderr" >"$work_dir/unheaded"; then
    fail "$name wrote lines not headed with its name: $(cat "$work_dir/unheaded")"
  fi
  echo "$name: --help and a usage error as they should be"
done
