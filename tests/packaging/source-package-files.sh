#!/usr/bin/env bash
# The source package holds the files git tracks and nothing else: scripts/package.sh run
# in a repository of the test's own, whose tree also holds an untracked file, an ignored
# build folder, a core dump and a tracked file deleted from the working tree, hands
# dpkg-buildpackage (a stand-in that lists the tree it is given) exactly the tracked
# files that are there, a staged new one among them and with their working-tree contents.
# Ends with 77 (skipped) where git or dpkg-parsechangelog is missing.
# Usage: source-package-files.sh SOURCE_DIR
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
source_dir="$1"
for program in git dpkg-parsechangelog; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "SKIP: $program is not installed"
    exit 77
  fi
done
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-source-package.XXXXXX")"
trap 'rm -rf "$work_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

repository="$work_dir/repository"
mkdir -p "$repository/scripts" "$repository/debian" "$repository/app"
cp "$source_dir/scripts/package.sh" "$repository/scripts/"
cp "$source_dir/debian/changelog" "$repository/debian/"
# What is missing is installed by the script that the test replaces.
printf '#!/bin/sh\nexit 0\n' >"$repository/scripts/install-dependencies.sh"
chmod +x "$repository/scripts/"*.sh
echo "int main() {}" >"$repository/app/main.cpp"
echo "gone" >"$repository/app/deleted.cpp"
printf 'build*/\n' >"$repository/.gitignore"
(
  cd "$repository"
  git init -q
  git add .
  git -c user.name=test -c user.email=test@example.invalid commit -q -m "the tracked files"
  rm app/deleted.cpp
  echo "int main() { return 0; }" >app/main.cpp
  echo "staged" >app/staged.cpp
  git add app/staged.cpp
  echo "SECRET=1" >.env.local
  echo "dump" >core
  mkdir -p build-local
  echo "object" >build-local/main.o
)

# The stand-in for Debian's tool lists what it was given and leaves a package behind.
stand_ins="$work_dir/stand-ins"
mkdir "$stand_ins"
cat >"$stand_ins/dpkg-buildpackage" <<STAND_IN
#!/bin/sh
find . -type f | sed 's|^\./||' | sort >"$work_dir/given"
cp app/main.cpp "$work_dir/main.cpp"
echo "building" && touch ../quillmere_test_all.deb
STAND_IN
chmod +x "$stand_ins/dpkg-buildpackage"

status=0
PATH="$stand_ins:$PATH" "$repository/scripts/package.sh" "$work_dir/package" >"$work_dir/stdout" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "scripts/package.sh ended with status $status: $(cat "$work_dir/stdout")"
printf '%s\n' .gitignore app/main.cpp app/staged.cpp debian/changelog scripts/install-dependencies.sh \
  scripts/package.sh >"$work_dir/expected"
diff "$work_dir/expected" "$work_dir/given" >"$work_dir/difference" ||
  fail "the source package's files are not the tracked ones: $(cat "$work_dir/difference")"
grep -q "return 0" "$work_dir/main.cpp" || fail "the source package took a tracked file as committed, not as it is"
grep -q "building" "$work_dir/package/package.log" || fail "Debian's tools' output did not go to package.log"
! grep -q "building" "$work_dir/stdout" || fail "Debian's tools' output reached the terminal: $(cat "$work_dir/stdout")"
tail -n 1 "$work_dir/stdout" | grep -q "quillmere_test_all.deb$" || fail "the script did not end with the package's name"
echo "the source package holds the tracked files alone: $(tr '\n' ' ' <"$work_dir/given")"
