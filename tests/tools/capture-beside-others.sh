#!/usr/bin/env bash
# The capture tool as scripts use it, with other runs beside it and unusual outputs: two
# runs on the same numbered names, one interrupted, never leave a run that reports
# success without every one of its files; standard output named twice is a usage error;
# the first end signal ends a run that waits on a pipe, at once, its new files taken back;
# a run without threads ends with one line; every name in a line is escaped; "--" ends
# the options.
# Usage: capture-beside-others.sh CAPTURE_TOOL
set -euo pipefail
# The end-to-end tests' helpers: --help, the work folder and its cleanup, fail, and
# whether a program is of this machine.
source "$(dirname "$0")/../e2e/e2e-lib.sh"
tool="$(realpath "$1")"
# The process-limit case runs the tool as nobody, who writes below the work folder.
chmod 755 "$work_dir"

# Waits up to five seconds for the process to end; its status in $ended_status, or fails.
wait_for_end() {
  local pid="$1" what="$2"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "$what: still running 5 s after the first signal"
  fi
  ended_status=0
  wait "$pid" || ended_status=$?
}

# Waits for a run sent SIGTERM: it must end by it (143) and say nothing.
expect_ended_by_the_signal() {
  local pid="$1" what="$2"
  wait_for_end "$pid" "$what"
  [ "$ended_status" -eq 143 ] || fail "$what ended with status $ended_status"
  [ ! -s "$work_dir/stderr" ] || fail "$what: $(cat "$work_dir/stderr")"
}

# Two runs on the same names, the second interrupted while both write: each run either
# fails with one line naming a file the other made, or succeeds with every one of its
# files present and its own (the two runs draw different frames). Twenty rounds.
frames=200
mkdir "$work_dir/first" "$work_dir/second"
"$tool" --count "$frames" "$work_dir/first/o%03d.png"
"$tool" --count "$frames" --stages 1 "$work_dir/second/o%03d.png"
# Whose a run's file is: its reference's, the other's, or neither's.
owner() {
  local name="$1"
  if cmp -s "$work_dir/shared/$name" "$work_dir/first/$name"; then
    echo first
  elif cmp -s "$work_dir/shared/$name" "$work_dir/second/$name"; then
    echo second
  else
    echo neither
  fi
}
# Each run checks its names once, as it starts: a name the other run made before that is
# one the run found there, whose file it may replace and cannot give back. Both wait at a
# gate, a line each from a FIFO, and start together once both wait, so that both find
# the names free, as two writers started at once by a script do.
mkfifo "$work_dir/gate"
# Held open for reading and writing, so that neither the readers' opens nor this one wait.
exec 3<>"$work_dir/gate"
# Waits until the process reads from the gate.
wait_at_gate() {
  until [ "$(readlink "/proc/$1/fd/0" 2>/dev/null)" = "$work_dir/gate" ]; do sleep 0.005; done
}
for round in $(seq 1 20); do
  rm -rf "$work_dir/shared" && mkdir "$work_dir/shared"
  (exec 3>&-; read -r _ <"$work_dir/gate"; exec "$tool" --count "$frames" "$work_dir/shared/o%03d.png") \
    2>"$work_dir/first.err" &
  first=$!
  (exec 3>&-; read -r _ <"$work_dir/gate"
    exec env --default-signal=INT "$tool" --count "$frames" --stages 1 "$work_dir/shared/o%03d.png") \
    2>"$work_dir/second.err" &
  second=$!
  wait_at_gate "$first"
  wait_at_gate "$second"
  printf '\n\n' >&3
  for _ in $(seq 1 200); do
    [ -n "$(ls -A "$work_dir/shared")" ] && break
    sleep 0.01
  done
  kill -INT "$second" 2>/dev/null || true
  first_status=0
  wait "$first" || first_status=$?
  second_status=0
  wait "$second" || second_status=$?
  for run in first second; do
    status_name="${run}_status"
    status="${!status_name}"
    case "$status" in
      0)
        for ((frame = 1; frame <= frames; frame++)); do
          name="$(printf 'o%03d.png' "$frame")"
          [ -e "$work_dir/shared/$name" ] || fail "round $round: the $run run succeeded without $name"
          [ "$(owner "$name")" = "$run" ] || fail "round $round: the $run run succeeded, but $name is not its own"
        done
        ;;
      1)
        [ "$(wc -l <"$work_dir/$run.err")" -eq 1 ] || fail "round $round: the $run run: $(cat "$work_dir/$run.err")"
        grep -q "shared/o[0-9]*\.png: another writer" "$work_dir/$run.err" ||
          fail "round $round: the $run run failed without naming the file: $(cat "$work_dir/$run.err")"
        ;;
      130) [ "$run" = second ] || fail "round $round: the first run ended by an interrupt" ;;
      *) fail "round $round: the $run run ended with status $status: $(cat "$work_dir/$run.err")" ;;
    esac
  done
  # What is left belongs to a run that succeeded; a run that failed took its files back.
  for path in "$work_dir"/shared/*; do
    [ -e "$path" ] || continue
    name="$(basename "$path")"
    who="$(owner "$name")"
    status_name="${who}_status"
    [ "$who" != neither ] && [ "${!status_name}" -eq 0 ] ||
      fail "round $round: $name is left by the $who run (statuses $first_status, $second_status)"
  done
done
exec 3>&-
echo "two runs on the same names, one interrupted: 20 rounds, every success whole and its own"

# Standard output named twice, by any name, is a usage error that writes nothing.
mkdir "$work_dir/stdout"
for arguments in "--count 3 --normal-map /dev/stdout -" "--count 3 --normal-map /proc/self/fd/1 -" \
  "--normal-map - /dev/stdout"; do
  for into in file pipe; do
    status=0
    rm -f "$work_dir/stdout/out"
    # shellcheck disable=SC2086
    if [ "$into" = file ]; then
      "$tool" $arguments >"$work_dir/stdout/out" 2>"$work_dir/stderr" || status=$?
    else
      { "$tool" $arguments 2>"$work_dir/stderr" || echo $? >"$work_dir/status"; } | cat >"$work_dir/stdout/out"
      status="$(cat "$work_dir/status" 2>/dev/null || echo 0)"
      rm -f "$work_dir/status"
    fi
    [ "$status" -eq 2 ] || fail "$arguments into a $into ended with status $status, expected 2"
    grep -q -- '--normal-map names' "$work_dir/stderr" || fail "$arguments: no reason given: $(cat "$work_dir/stderr")"
    [ ! -s "$work_dir/stdout/out" ] || fail "$arguments into a $into wrote on standard output"
  done
done
echo "standard output named twice: a usage error"

# The first terminate signal ends a run that waits on a pipe: writing into one that is
# not read, opening one without a reader as OUT, or meeting one among its names. The run
# ends by the signal, says nothing and leaves none of its new files.
mkfifo "$work_dir/pipe"
(
  exec 3<"$work_dir/pipe"
  sleep 30
) &
reader=$!
"$tool" --count 7200 - >"$work_dir/pipe" 2>"$work_dir/stderr" &
pid=$!
sleep 1
kill -TERM "$pid"
expect_ended_by_the_signal "$pid" "a stream into a pipe that is not read"
kill "$reader" 2>/dev/null || true
wait "$reader" 2>/dev/null || true

"$tool" "$work_dir/pipe" 2>"$work_dir/stderr" &
pid=$!
sleep 0.5
kill -TERM "$pid"
expect_ended_by_the_signal "$pid" "a pipe without a reader as OUT"

mkdir "$work_dir/names"
mkfifo "$work_dir/names/o040.png"
"$tool" --count 100 "$work_dir/names/o%03d.png" 2>"$work_dir/stderr" &
pid=$!
for _ in $(seq 1 200); do
  [ -e "$work_dir/names/o039.png" ] && break
  sleep 0.05
done
sleep 0.2
kill -TERM "$pid"
expect_ended_by_the_signal "$pid" "a pipe among the names"
[ "$(ls -A "$work_dir/names")" = o040.png ] || fail "a pipe among the names: left $(ls -A "$work_dir/names" | head -n 3)"
echo "the first terminate signal ends a run that waits on a pipe"

# Without the threads it asks for, a run goes on with those it has, and without any it
# ends with one line; an ordinary user's process limit (the test runs as nobody for it
# where it may) and an address space too small for them. Not in a sanitizer build, whose
# leak check needs a thread and whose shadow memory a whole address space, nor for a
# tool of another machine, whose user-mode emulator needs threads and room of its own.
limits_testable=true
ldd "$tool" 2>/dev/null | grep -q 'libasan' && limits_testable=false
runs_natively "$tool" || limits_testable=false
if $limits_testable && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  mkdir -m 777 "$work_dir/threads"
  assets="$(dirname "$tool")"
  for limit in 1 2; do
    rm -f "$work_dir/threads"/*
    status=0
    setpriv --reuid=65534 --regid=65534 --clear-groups bash -c \
      "ulimit -u $limit && exec '$tool' --assets '$assets' --count 10 '$work_dir/threads/o%02d.png'" \
      2>"$work_dir/stderr" || status=$?
    if [ "$limit" -eq 1 ]; then
      [ "$status" -eq 1 ] || fail "without threads the run ended with status $status: $(cat "$work_dir/stderr")"
      [ "$(cat "$work_dir/stderr")" = "quillmere-capture: cannot start the encoders: Resource temporarily unavailable" ] ||
        fail "without threads: $(cat "$work_dir/stderr")"
      [ -z "$(ls -A "$work_dir/threads")" ] || fail "without threads the run left $(ls -A "$work_dir/threads")"
    else
      [ "$status" -eq 0 ] || fail "with one thread the run ended with status $status: $(cat "$work_dir/stderr")"
      [ "$(ls -A "$work_dir/threads" | wc -l)" -eq 10 ] || fail "with one thread the run left $(ls -A "$work_dir/threads")"
    fi
  done
  echo "a process limit: one encoder goes on, none ends the run with one line"
fi
if $limits_testable; then
  mkdir "$work_dir/small"
  status=0
  (
    ulimit -v 100000
    exec "$tool" --count 10 "$work_dir/small/o%02d.png"
  ) 2>"$work_dir/stderr" || status=$?
  [ "$status" -eq 1 ] || fail "a small address space ended the run with status $status: $(cat "$work_dir/stderr")"
  [ "$(wc -l <"$work_dir/stderr")" -eq 1 ] || fail "a small address space: $(cat "$work_dir/stderr")"
  [ -z "$(ls -A "$work_dir/small")" ] || fail "a small address space left $(ls -A "$work_dir/small")"
  echo "a small address space: $(cat "$work_dir/stderr")"
fi

# A line break or an escape sequence in OUT, the normal map's name or a run's pattern
# stays inside the tool's one line, escaped.
odd="$work_dir/no"$'\n\x1b[31mRED'
for case in picture normal-map pattern; do
  case "$case" in
    picture) arguments=("$odd/x.png") ;;
    normal-map) arguments=(--normal-map "$odd/n.png" "$work_dir/x.png") ;;
    pattern) arguments=(--count 2 "$odd/%d.png") ;;
  esac
  status=0
  "$tool" "${arguments[@]}" 2>"$work_dir/stderr" || status=$?
  [ "$status" -eq 1 ] || fail "$case: a name with control characters ended with status $status"
  [ "$(wc -l <"$work_dir/stderr")" -eq 1 ] || fail "$case: the line is split: $(cat -A "$work_dir/stderr")"
  LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work_dir/stderr" &&
    fail "$case: a control character reached the line: $(cat -A "$work_dir/stderr")"
  grep -qF 'no\n\x1B[31mRED/' "$work_dir/stderr" || fail "$case: the name is not shown escaped: $(cat -A "$work_dir/stderr")"
done
[ ! -e "$work_dir/x.png" ] || fail "the run whose normal map failed left its frame"
echo "names with control characters: one escaped line"

# "--" ends the options: a name after it may start with "-" or look like an option.
mkdir "$work_dir/dashes"
(cd "$work_dir/dashes" && "$tool" -- -frame.png && "$tool" --frame 2 -- --count)
[ "$(ls -A "$work_dir/dashes" | tr '\n' ' ')" = "--count -frame.png " ] ||
  fail "after --: $(ls -A "$work_dir/dashes")"
echo "-- ends the options"
