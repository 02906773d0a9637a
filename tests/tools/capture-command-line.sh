#!/usr/bin/env bash
# The capture tool's command line as its user meets it: --help prints the usage on
# standard output and ends with 0; a normal map named as the frame's own file, here
# through a link, is a usage error that writes nothing; a failed write gives one line on
# standard error, ends with 1 and leaves no file, of the frame or of the normal map.
# Usage: capture-command-line.sh CAPTURE_TOOL
set -euo pipefail
tool="$1"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-capture.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

status=0
"$tool" --help >"$work_dir/stdout" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 0 ] || fail "--help ended with status $status"
grep -q '^usage: quillmere-capture ' "$work_dir/stdout" || fail "--help printed no usage: $(cat "$work_dir/stdout")"
[ ! -s "$work_dir/stderr" ] || fail "--help wrote to standard error: $(cat "$work_dir/stderr")"

ln -s frame.png "$work_dir/link.png"
status=0
"$tool" --normal-map "$work_dir/link.png" "$work_dir/frame.png" 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 2 ] || fail "the normal map over the frame ended with status $status, expected 2"
grep -q -- '--normal-map' "$work_dir/stderr" || fail "no reason given: $(cat "$work_dir/stderr")"
[ ! -e "$work_dir/frame.png" ] || fail "the refused capture wrote the frame"

# Files may grow to 512 bytes, far short of a frame; the signal that would end the tool
# when a write goes past that is ignored, so that the write fails instead.
status=0
(
  trap '' XFSZ
  ulimit -f 1
  exec "$tool" "$work_dir/frame.png"
) 2>"$work_dir/stderr" || status=$?
[ "$status" -eq 1 ] || fail "the failed write ended with status $status, expected 1"
lines="$(wc -l <"$work_dir/stderr")"
[ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines: $(cat "$work_dir/stderr")"
[ ! -e "$work_dir/frame.png" ] || fail "the failed write left its file"
echo "a failed write: $(cat "$work_dir/stderr")"

# The frame cannot be written (its folder does not exist) after the normal map was: the
# run fails and leaves neither file.
status=0
"$tool" --normal-map "$work_dir/normal-map.png" "$work_dir/no-such-folder/frame.png" 2>"$work_dir/stderr" ||
  status=$?
[ "$status" -eq 1 ] || fail "the failed frame write ended with status $status, expected 1"
[ ! -e "$work_dir/normal-map.png" ] || fail "the failed run left the normal map behind"
echo "a failed frame after the normal map: $(cat "$work_dir/stderr")"

# The normal map cannot be written: the run fails before the frame is written.
status=0
"$tool" --normal-map "$work_dir/no-such-folder/normal-map.png" "$work_dir/frame.png" 2>"$work_dir/stderr" ||
  status=$?
[ "$status" -eq 1 ] || fail "the failed normal-map write ended with status $status, expected 1"
[ ! -e "$work_dir/frame.png" ] || fail "the failed run left the frame behind"
echo "a failed normal map: $(cat "$work_dir/stderr")"
