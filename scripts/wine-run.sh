#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in the given prefix (made on
# first use), without the installers of Wine's .NET and HTML engines, which nothing here
# needs (unless WINEDLLOVERRIDES says otherwise), and without Wine's own diagnostics unless
# WINEDEBUG asks for them. The program's status is Wine's.
# Usage: scripts/wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
if [ $# -lt 2 ]; then echo "usage: $0 PREFIX PROGRAM [ARGUMENT...]" >&2; exit 2; fi
prefix="$1"
shift
# Debian's wine64 package leaves its loader out of PATH; the wine package adds a link.
wine_loader="$(command -v wine64 || true)"
[ -n "$wine_loader" ] || wine_loader=/usr/lib/wine/wine64
[ -x "$wine_loader" ] || { echo "$0: wine64 is not installed (scripts/install-dependencies.sh windows)" >&2; exit 1; }
mkdir -p "$prefix"
export WINEPREFIX="$(cd "$prefix" && pwd)"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" WINEDEBUG="${WINEDEBUG:--all}"
exec "$wine_loader" "$@"
