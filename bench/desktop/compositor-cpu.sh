#!/usr/bin/env bash
# The processor time of the program on each Wayland compositor (Weston, GNOME's mutter,
# KDE's kwin, each nested on Xvfb at 1280 x 800) against the plain Wayland client's, the
# least the compositor needs to show a 640 x 480 frame it scales, on its toplevel and on
# a subsurface as the program's frame lies: the program's, the compositor's and the X
# server's time together, in % of a core, each client run alone after a warm-up, round
# after round; and the medians' ratio, program against each form of the plain client.
# Usage: bench/desktop/compositor-cpu.sh BIN_DIR [SECONDS] [ROUNDS]   (defaults 5 and 3)
set -euo pipefail
if [ "${1:-}" = --help ] || [ $# -lt 1 ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
source "$(dirname "$0")/../../tests/e2e/e2e-lib.sh"
source "$(dirname "$0")/../../tests/e2e/wayland-lib.sh"
bin_dir="$1" seconds="${2:-5}" rounds="${3:-3}"

# Nanoseconds a process's threads have run so far (the scheduler's own count, each
# thread's, those still there). Arguments: the processes.
run_nanoseconds() {
  local pid total=0 task
  for pid in "$@"; do
    for task in /proc/"$pid"/task/*/schedstat; do
      [ -r "$task" ] && total=$((total + $(cut -d' ' -f1 "$task" 2>/dev/null || echo 0)))
    done
  done
  echo "$total"
}

# The % of a core the client started by the command takes over $seconds after a warm-up
# of two, with the compositor and the X server, then its own: "total own".
measure_client() {
  start_program /dev/null env -u DISPLAY "$@"
  sleep 2
  local before after own_before own_after
  own_before="$(run_nanoseconds "$program_pid")"
  before="$(run_nanoseconds "$program_pid" "$compositor_pid" "$display_server_pid")"
  sleep "$seconds"
  own_after="$(run_nanoseconds "$program_pid")"
  after="$(run_nanoseconds "$program_pid" "$compositor_pid" "$display_server_pid")"
  kill -TERM "$program_pid"
  wait_for_exit 5
  awk -v d="$((after - before))" -v o="$((own_after - own_before))" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f\n", d / (s * 1e7), o / (s * 1e7) }'
}

median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "% of a core, client, compositor and X server together (the client's own), median of $rounds rounds of $seconds s:"
for compositor in weston mutter kwin; do
  start_nested_compositor 1280 800 "$compositor"
  # The pointer in a corner, over no part of either frame.
  xdotool mousemove 0 0
  declare -A total=() own=()
  for ((round = 0; round < rounds; round++)); do
    for client in program plain subsurface; do
      case "$client" in
        program) command=("$bin_dir/quillmere") ;;
        plain) command=("$bin_dir/quillmere-plain-wayland-client") ;;
        subsurface) command=("$bin_dir/quillmere-plain-wayland-client" --subsurface) ;;
      esac
      read -r used used_own < <(measure_client "${command[@]}")
      total[$client]+="$used "
      own[$client]+="$used_own "
    done
  done
  stop_nested_compositor
  line="$compositor:"
  for client in program plain subsurface; do
    total[$client]="$(median <<<"${total[$client]% }")"
    own[$client]="$(median <<<"${own[$client]% }")"
    line+=" $client ${total[$client]} (${own[$client]})"
  done
  echo "$line; the program against the plain client" \
    "$(awk -v a="${total[program]}" -v b="${total[plain]}" 'BEGIN { printf "%.2f", a / b }'), against it on a subsurface" \
    "$(awk -v a="${total[program]}" -v b="${total[subsurface]}" 'BEGIN { printf "%.2f", a / b }')"
  unset total own
done
