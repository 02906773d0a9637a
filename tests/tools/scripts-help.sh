#!/usr/bin/env bash
# The scripts' --help: each prints what it does with its usage line, on standard output
# only, and ends with 0 before doing anything (installing, building, serving).
# Usage: scripts-help.sh SCRIPT...
set -euo pipefail
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-scripts-help.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for script in "$@"; do
  name="scripts/$(basename "$script")"
  status=0
  "$script" --help >"$work_dir/stdout" 2>"$work_dir/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "$name --help ended with status $status: $(cat "$work_dir/stderr")"
  grep -q "Usage: $name" "$work_dir/stdout" || fail "$name --help printed no usage: $(cat "$work_dir/stdout")"
  [ ! -s "$work_dir/stderr" ] || fail "$name --help wrote to standard error: $(cat "$work_dir/stderr")"
  echo "$name: --help as it should be"
done
