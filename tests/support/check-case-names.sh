#!/usr/bin/env bash
# Every case of a parameterised test has a name of its own, so that its name says what it
# tries and stays the same from run to run: without a name generator GoogleTest numbers
# the cases ("Suite.Test/0"), and CTest would show their raw bytes.
# Usage: check-case-names.sh TEST_EXECUTABLE...
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
status=0
for executable in "$@"; do
  listing="$("$executable" --gtest_list_tests)"
  suite=""
  while IFS= read -r line; do
    # A suite's line ("Suite."), then its tests indented ("  Test/Case  # GetParam() = ...").
    if [[ "$line" != " "* ]]; then
      suite="$line"
      continue
    fi
    test_name="${line#  }"
    test_name="${test_name%%  #*}"
    if [[ "$test_name" =~ /[0-9]+$ ]]; then
      echo "$(basename "$executable"): $suite$test_name is numbered; give its instantiation a name generator"
      status=1
    fi
  done <<<"$listing"
done
exit "$status"
