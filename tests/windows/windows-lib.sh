# Shared helpers of the Windows program's tests: the program, copied into a folder whose
# name is beyond ASCII, started under Wine in the build's prefix.
# Sourced after e2e-lib.sh; the tests set `set -euo pipefail` themselves.

windows_lib_folder="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine_run="$windows_lib_folder/../../scripts/wine-run.sh"

# Copies the program and the pictures named after it into "$work_dir/Quillmère ünï"
# (Wine's Z: drive is the root); the folder goes to install_dir, its Windows name to
# windows_install_dir. Arguments: the build's bin folder, then the pictures to copy.
install_windows_program() {
  local bin_dir="$1" picture
  shift
  install_dir="$work_dir/Quillmère ünï"
  mkdir "$install_dir"
  cp "$bin_dir/quillmere.exe" "$install_dir/"
  for picture in "$@"; do cp "$bin_dir/$picture" "$install_dir/"; done
  windows_install_dir="Z:$install_dir"
}

# Starts the installed program under Wine in the prefix $1, with its standard error in
# $2 and any further arguments as variables of its environment (WINEDEBUG=...).
start_windows_program() {
  local prefix="$1" stderr_file="$2"
  shift 2
  start_program "$stderr_file" env "$@" "$wine_run" "$prefix" "$install_dir/quillmere.exe"
}
