#!/usr/bin/env bash
# Runs a Windows test program under Wine on a virtual display of its own, for the suites
# whose windows need a window system; its status is the program's.
# Usage: run-with-display.sh WINE_PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/../e2e/e2e-lib.sh"
source "$(dirname "$0")/windows-lib.sh"
prefix="$1"
shift
use_wine_prefix "$prefix"
start_display 640 480
status=0
"$wine_run" "$prefix" "$@" || status=$?
exit "$status"
