#!/usr/bin/env bash
# Builds the demonstration's web page and serves it on this machine, installing what is
# missing first. Usage: scripts/web.sh [PORT]   (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8000}"

scripts/install-dependencies.sh web
# A native build of its own, only for the image generator that draws the page's pictures,
# so that the tests' build/ keeps its configuration.
cmake -S . -B build-web-tools -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCHMARKS=OFF >/dev/null
cmake --build build-web-tools --target quillmere-imagegen -j "$(nproc)"
scripts/build-web.sh build-web-tools build-web
echo "Quillmere is served at http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
