#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it: lintian finds no error
# and no warning (the informational, pedantic and experimental tags it finds are shown),
# and the desktop entry and AppStream metadata it installs pass their validators.
#
# With --install it goes on to install the package on this machine with apt-get, start
# the program as the desktop entry's Exec line does under a virtual display and end it
# with a click, have the capture tool on PATH write the frame the build's writes, then
# remove the package and check that none of its files remain. That changes the system
# (through sudo when not run as root): continuous integration does it on a fresh machine.
#
# With --arch arm64 it checks the arm64 package that scripts/package.sh --arch arm64
# cross-builds the same way; that one is not installed here.
# Usage: scripts/check-package.sh [--install | --arch arm64]
set -euo pipefail
cd "$(dirname "$0")/.."
install_wanted=false
package_dir=build-package
package_options=()
architecture="$(dpkg-architecture -qDEB_HOST_ARCH)"
case "${1:-}" in
  "") ;;
  --install) install_wanted=true ;;
  --arch)
    [ "${2:-}" = arm64 ] || { echo "usage: $0 [--install | --arch arm64]" >&2; exit 2; }
    architecture=arm64
    package_dir=build-package-arm64
    package_options=(--arch arm64)
    ;;
  *) echo "usage: $0 [--install | --arch arm64]" >&2; exit 2 ;;
esac

scripts/package.sh "${package_options[@]}" "$package_dir"
version="$(dpkg-parsechangelog --show-field Version)"
package="$package_dir/quillmere_${version}_${architecture}.deb"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-package.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

echo "== lintian"
lintian --fail-on error,warning --display-info --pedantic --display-experimental \
  "$package_dir/quillmere_${version}_${architecture}.changes"

echo "== the desktop entry and the AppStream metadata"
dpkg-deb -x "$package" "$work_dir/root"
desktop-file-validate "$work_dir/root/usr/share/applications/quillmere.desktop"
# The whole tree: the metadata, and the desktop entry and icon it names.
appstreamcli validate-tree --no-net --strict --pedantic "$work_dir/root"

$install_wanted || exit 0

echo "== install, run, remove"
scripts/install-dependencies.sh test
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
# What dpkg knows of the package: not-installed, installed, config-files, ...
package_state() { dpkg-query -W -f='${db:Status-Status}' quillmere 2>/dev/null || echo not-installed; }
if [ "$(package_state)" != not-installed ]; then
  echo "$0: quillmere is $(package_state) already; remove it first, so that its removal can be checked" >&2
  exit 1
fi
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "./$package"
dpkg-query -L quillmere >"$work_dir/files"

QUILLMERE_E2E_TESTS_REQUIRED=1 bash tests/packaging/desktop-entry-starts-program.sh /usr/share/applications/quillmere.desktop

# The package's own build wrote its frame with the capture tool in its build folder.
build_capture="$(realpath "$package_dir"/quillmere-"$version"/obj-*/bin/quillmere-capture)"
(cd "$work_dir" && quillmere-capture installed.png && "$build_capture" built.png)
if ! cmp -s "$work_dir/installed.png" "$work_dir/built.png"; then
  echo "$0: the installed capture tool's frame differs from the build's ($build_capture)" >&2
  exit 1
fi
echo "quillmere-capture ($(command -v quillmere-capture)) writes the build's frame"

# Removed, not purged: a package that kept configuration files would leave them here.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y -qq quillmere
if [ "$(package_state)" != not-installed ]; then
  echo "$0: the package is $(package_state) after its removal" >&2
  exit 1
fi
left=()
while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # The root and the folders that other packages share (/usr/bin, /usr/share/man/man1) stay.
  [ "$path" = "/." ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  left+=("$path")
done <"$work_dir/files"
if [ ${#left[@]} -gt 0 ]; then
  echo "$0: removing the package left: ${left[*]}" >&2
  exit 1
fi
echo "the package installed, ran and left nothing behind when removed"
