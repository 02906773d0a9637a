#!/usr/bin/env bash
# A program's manual page describes every option its --help names: each "--name" that
# --help prints has an entry of its own under OPTIONS in the page's source (roff, with
# "\-" for a hyphen and font changes such as "\fB" taken out). The options --help names
# and any it lacks in the page are printed.
# Usage: man-page-names-help-options.sh PROGRAM MAN_PAGE
set -euo pipefail
program="$1"
man_page="$2"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

help_text="$("$program" --help)" || fail "$program --help ended with status $?"
mapfile -t help_options < <(grep -o -E -- '--[a-z][a-z0-9-]*' <<<"$help_text" | sort -u)
[ "${#help_options[@]}" -gt 0 ] || fail "$program --help names no option"

# The OPTIONS section, as plain text: each entry is a line that starts with the option.
options_section="$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$man_page" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g')"
[ -n "$options_section" ] || fail "$man_page has no OPTIONS section"
entries="$(grep -E '^\.(B|BI|BR|IP|TP|TQ)? ?"?--' <<<"$options_section" | sed -E 's/^\.[A-Z]+ +//; s/^"//')"

missing=()
for option in "${help_options[@]}"; do
  grep -q -E -- "^${option}([^a-z0-9-]|\$)" <<<"$entries" || missing+=("$option")
done
echo "--help names: ${help_options[*]}"
[ "${#missing[@]}" -eq 0 ] || fail "$man_page has no entry under OPTIONS for: ${missing[*]}"
