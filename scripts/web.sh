#!/usr/bin/env bash
# Builds the demonstration's web page and serves it on this machine, installing what is
# missing first. Usage: scripts/web.sh [PORT]   (default 8000)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
port="${1:-8000}"

scripts/install-dependencies.sh web
# A native build of its own, only for the image generator that draws the page's pictures,
# so that the tests' build/ keeps its configuration.
cmake -S . -B build-web-tools -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCHMARKS=OFF >/dev/null
cmake --build build-web-tools --target quillmere-imagegen -j "$(nproc)"
scripts/build-web.sh build-web-tools build-web
echo "Quillmere is served at http://127.0.0.1:$port/ (Ctrl+C stops it)"
# Debian's own Python, which install-dependencies.sh installs, not whatever python3 comes
# first on PATH (a user's own, which may lack the standard server or behave otherwise).
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
