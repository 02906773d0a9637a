#!/usr/bin/env bash
# Builds Quillmere and runs every test, installing what is missing first.
# Usage: scripts/test.sh [build-directory]   (default: build)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

scripts/install-dependencies.sh test
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON -DQUILLMERE_BENCHMARKS=ON \
  -DQUILLMERE_SLOT_CHECKS=ON
cmake --build "$build_dir" -j "$(nproc)"
# CTest's own summary names the tests that did not run, without the reason; each one's
# reason is its last words in CTest's log, which the lines at the end give.
ctest_output="$build_dir/Testing/ctest-output.txt"
mkdir -p "$build_dir/Testing"
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" 2>&1 | tee "$ctest_output" || status=$?
/usr/bin/python3 - "$ctest_output" "$build_dir/Testing/Temporary/LastTest.log" <<'PYTHON'
import re
import sys

summary = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
try:
    log = open(sys.argv[2], encoding="utf-8", errors="replace").read().splitlines()
except FileNotFoundError:
    log = []

# "  12 - e2e_no_display (Skipped)" in the lists of tests that did not run or failed.
listed = re.compile(r"^\s+\d+ - (?P<name>\S+) \((?P<state>Skipped|Disabled|Not Run)\)$")
not_run = [(found["name"], found["state"]) for found in map(listed.match, summary) if found]

def output_of(name):
    """The lines the test wrote, and the line CTest wrote before its entry."""
    for at, line in enumerate(log):
        if re.match(r"^\d+/\d+ Testing: " + re.escape(name) + "$", line):
            before = log[at - 1] if at > 0 else ""
            start = log.index("Output:", at) + 2
            end = log.index("<end of output>", start)
            return before, log[start:end]
    return "", []

def reason_of(name, state):
    if state == "Disabled":
        return "disabled in its CMake file"
    before, output = output_of(name)
    if state == "Not Run":
        return before or "CTest did not start it"
    # GoogleTest's GTEST_SKIP: "file:line: Skipped", the reason, then "[  SKIPPED ] ...".
    for at, line in enumerate(output):
        if line.endswith(": Skipped"):
            words = []
            for reason in output[at + 1:]:
                if reason.startswith("[  SKIPPED ]"):
                    break
                if reason.strip():
                    words.append(reason.strip())
            return " ".join(words) or "skipped without a reason"
    said = [line.strip() for line in output if line.strip()]
    return said[-1] if said else "skipped without a reason"

if not_run:
    print(f"{len(not_run)} tests did not run:")
    for name, state in not_run:
        print(f"  {name} ({state.lower()}): {reason_of(name, state)}")
PYTHON
# Where the Windows cross compilers and Wine are installed, the Windows build and its
# tests under Wine too (scripts/cross-build.sh windows installs them). The status is the
# native tests' when they failed, else the Windows build's.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 &&
  { command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ]; }; then
  windows_status=0
  scripts/cross-build.sh windows "$build_dir-windows" || windows_status=$?
  [ "$status" -ne 0 ] || status=$windows_status
fi
exit "$status"
