#!/usr/bin/env bash
# The manual pages against the programs they describe: every option a program's --help
# prints stands in its page's synopsis and has an entry of its own under OPTIONS, and
# the page lists no option --help does not know; a program that reads no command line
# has a page that names no option. Each page is also read by groff with every warning
# on, and must give none.
# Usage: manual-pages.sh BIN_DIR PAGE_DIR
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
bin_dir="$1"
page_dir="$2"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-manual-pages.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The options named in a piece of text, one a line, sorted: "--name" as --help writes
# it, or as a page writes it, "\-\-name" with roff's escaped hyphens.
options_in() {
  sed 's/\\-/-/g' | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u || true
}

# The lines of a page's section, from its .SH line to the next one.
section() {
  awk -v name="$2" '/^\.SH/ { inside = ($2 == name) ; next } inside' "$1"
}

# The tags of the OPTIONS section's entries: the line after each .TP or .TQ.
option_entries() {
  section "$1" OPTIONS | awk 'tag { print; tag = 0 } /^\.T[PQ]/ { tag = 1 }' | options_in
}

# Each program: its name, and whether it reads a command line (then --help lists it).
programs=("quillmere-capture|help" "quillmere|none")
for entry in "${programs[@]}"; do
  IFS='|' read -r name command_line <<<"$entry"
  page="$page_dir/$name.1"
  [ -f "$page" ] || fail "$name has no manual page at $page"
  warnings="$(groff -man -ww -z "$page" 2>&1)" || fail "$name.1: groff failed: $warnings"
  [ -z "$warnings" ] || fail "$name.1: groff warns: $warnings"

  if [ "$command_line" = none ]; then
    named="$(options_in <"$page")"
    [ -z "$named" ] || fail "$name reads no command line, but its page names options: $named"
    grep -q 'takes no options' "$page" || fail "$name.1 does not say that the program takes no options"
    echo "$name: no options, and its page names none"
    continue
  fi

  status=0
  "$bin_dir/$name" --help >"$work_dir/help" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name --help ended with status $status: $(cat "$work_dir/help")"
  options_in <"$work_dir/help" >"$work_dir/help-options"
  [ -s "$work_dir/help-options" ] || fail "$name --help names no option: $(cat "$work_dir/help")"
  section "$page" SYNOPSIS | options_in >"$work_dir/synopsis-options"
  option_entries "$page" >"$work_dir/entries"
  while read -r option; do
    grep -qxF -- "$option" "$work_dir/synopsis-options" || fail "$name.1: $option of --help is not in the synopsis"
    grep -qxF -- "$option" "$work_dir/entries" || fail "$name.1: $option of --help has no entry under OPTIONS"
  done <"$work_dir/help-options"
  while read -r option; do
    grep -qxF -- "$option" "$work_dir/help-options" || fail "$name.1 lists $option, which --help does not know"
  done <"$work_dir/entries"
  echo "$name: the page carries every option of --help: $(tr '\n' ' ' <"$work_dir/help-options")"
done
