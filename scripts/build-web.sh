#!/usr/bin/env bash
# Builds the demonstration's web page with Emscripten: the program as WebAssembly, the
# page, and the two pictures drawn by the native image generator. Nothing is fetched.
# Usage: scripts/build-web.sh NATIVE-BUILD WEB-BUILD [CMAKE-OPTION...]   (the page lands in
# WEB-BUILD/page; the options go to the web build's configuration)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
native_build="${1:?usage: $0 NATIVE-BUILD WEB-BUILD [CMAKE-OPTION...]}"
web_build="${2:?usage: $0 NATIVE-BUILD WEB-BUILD [CMAKE-OPTION...]}"
shift 2

if ! command -v emcmake >/dev/null; then
  echo "build-web: Emscripten (emcmake) is missing; scripts/install-dependencies.sh web installs it" >&2
  exit 1
fi
imagegen="$(cd "$native_build" && pwd)/bin/quillmere-imagegen"
if [ ! -x "$imagegen" ]; then
  cmake --build "$native_build" --target quillmere-imagegen -j "$(nproc)"
fi
# Debian's Emscripten runs its JavaScript tools with the node on the path, which may be
# one that does not look in Debian's own module folder.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# A build of its own, with its own jobs, also when a native build runs this script.
unset MAKEFLAGS MFLAGS MAKELEVEL
# emcmake names the command it runs on standard error, as information; that line goes,
# and whatever CMake itself says there (a warning, an error) stays.
emcmake cmake -S . -B "$web_build" -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_IMAGEGEN="$imagegen" "$@" \
  2> >(grep -v '^configure: ' >&2) >/dev/null
cmake --build "$web_build" -j "$(nproc)"
