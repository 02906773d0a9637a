#!/usr/bin/env bash
# Builds the benchmarks, runs every one of them in turn and writes what they measured
# into docs/benchmarks.md: each ratio's median and spread with the median times, the
# command that measured it, the processor and how many there are, the load before and
# after, the date and the commit. No figure in that file is written by hand. A run took
# seven minutes on 15 processors, six of them desktop_bench's; a line per program says
# how far it has come.
# Usage: scripts/benchmarks.sh [build-directory]   (default: build, configured as
#   scripts/test.sh does; the Release build of bump_bench goes into build-release)
set -euo pipefail
# --help prints the lines above: what the script does and how it is called.
if [ "${1:-}" = --help ]; then sed -n '2,/^set -euo/s/^# \{0,1\}//p' "$0"; exit 0; fi
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
release_dir=build-release
results="$build_dir/benchmark-results"

# The commit measured, taken before the run: changes made while it runs are not in it.
commit="$(git describe --always --dirty 2>/dev/null || echo "not a git checkout")"

scripts/install-dependencies.sh test
rm -rf "$results"
mkdir -p "$results"
# The builds' own output goes to a log, shown only when a build fails.
build_quietly() {
  if ! "$@" >>"$results/build.log" 2>&1; then
    cat "$results/build.log" >&2
    echo "scripts/benchmarks.sh: the build failed (log above, and in $results/build.log)" >&2
    exit 1
  fi
}
echo "Building the benchmarks in $build_dir/ and bump_bench in $release_dir/"
build_quietly cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON -DQUILLMERE_BENCHMARKS=ON
build_quietly cmake --build "$build_dir" -j "$(nproc)"
# The normal map's passes are what the optimiser turns into vector code best, so a
# Release build of them is measured too.
build_quietly cmake -S . -B "$release_dir" -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF
build_quietly cmake --build "$release_dir" --target bump_bench -j "$(nproc)"

# Runs one program, keeping its output and what the renderer writes beside its figures:
# the command as typed from the top of the tree, the build type, the load average over
# a minute before and after, when it started and how long it took.
# Arguments: number build-type program.
run_benchmark() {
  local number="$1" build_type="$2" program="$3"
  local name started finished status=0
  name="$(basename "$program")"
  echo "Running $program ($(date -u +%H:%M) UTC)"
  {
    echo "name=$name"
    echo "build_type=$build_type"
    echo "command=$program"
    echo "load_before=$(cut -d ' ' -f 1 /proc/loadavg)"
    echo "started=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
  } >"$results/$number.meta"
  "$program" --help | sed -n '2,/^  --rounds/p' | sed '$d' >"$results/$number.about"
  started="$(date +%s)"
  "$program" >"$results/$number.out" 2>"$results/$number.err" || status=$?
  finished="$(date +%s)"
  {
    echo "load_after=$(cut -d ' ' -f 1 /proc/loadavg)"
    echo "seconds=$((finished - started))"
  } >>"$results/$number.meta"
  if [ "$status" -ne 0 ]; then
    cat "$results/$number.out" "$results/$number.err" >&2
    echo "scripts/benchmarks.sh: $program ended with status $status" >&2
    exit 1
  fi
}

number=0
for program in "$build_dir"/bin/*_bench; do
  number=$((number + 1))
  run_benchmark "$(printf %02d "$number")" RelWithDebInfo "$program"
done
run_benchmark "$(printf %02d $((number + 1)))" Release "$release_dir/bin/bump_bench"

# The capture tool's runs as its user starts them, each timed whole: the wall-clock time
# and the processor time of every process in it, whose quotient is how many cores it
# kept busy. Each line of capture-runs.txt, its fields between tabs: what, the command,
# seconds, processor seconds, the file system written to.
capture="$(cd "$build_dir/bin" && pwd)/quillmere-capture"
capture_dir="$results/capture"
shm_dir="$(mktemp -d /dev/shm/quillmere-benchmarks.XXXXXX 2>/dev/null || true)"
trap 'rm -rf "$shm_dir"' EXIT
# Arguments: what the run is, the folder it writes into, then the command as typed.
time_capture() {
  local what="$1" folder="$2" command="$3" times real user system processor file_system
  rm -rf "$folder"
  mkdir -p "$folder"
  echo "Timing $command"
  times="$( { TIMEFORMAT="%R %U %S"; time (cd "$folder" && bash -c "$command" >/dev/null 2>&1); } 2>&1)"
  read -r real user system <<<"$times"
  processor="$(awk "BEGIN { print $user + $system }")"
  file_system="$(df --output=fstype "$folder" | tail -n 1)"
  printf '%s\t%s\t%s\t%s\t%s\n' "$what" "$command" "$real" "$processor" "$file_system" >>"$results/capture-runs.txt"
  rm -rf "$folder"
}
: >"$results/capture-runs.txt"
time_capture "the last frame alone" "$capture_dir" "$capture --frame 1000000 frame.png"
time_capture "a whole orbit as a stream to nothing" "$capture_dir" "$capture --count 7200 - >/dev/null"
time_capture "a whole orbit as a stream read by ffmpeg" "$capture_dir" \
  "$capture --count 7200 - | ffmpeg -nostdin -loglevel error -i - -f null -"
[ -z "$shm_dir" ] ||
  time_capture "a whole orbit as numbered PNGs in memory" "$shm_dir/orbit" "$capture --count 7200 orbit-%05d.png"
time_capture "a whole orbit as numbered PNGs on the build's disk" "$capture_dir" \
  "$capture --count 7200 orbit-%05d.png"

trap 'rm -rf "$shm_dir" docs/benchmarks.md.new' EXIT
processor="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
# Debian's Python, whatever python3 comes first on PATH.
/usr/bin/python3 - "$results" "$commit" "${processor:-unknown}" "$(nproc)" >docs/benchmarks.md.new <<'PYTHON'
import pathlib
import re
import sys

results, commit, processor, processors = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]

# "Measured / Baseline (counter) = 1.02 (median of 9 rounds, from 0.95 to 1.10; 61 us
# against 60 us) (note)", as the benchmarks' shared main prints each comparison.
comparison = re.compile(
    r"^(?P<measured>\S+) / (?P<baseline>\S+?)(?: \((?P<counter>[a-z_]+)\))? = (?P<median>[\d.]+) "
    r"\(median of (?P<rounds>\d+) rounds, from (?P<lowest>[\d.]+) to (?P<highest>[\d.]+)"
    r"(?:; (?P<measured_time>[^;]+?) against (?P<baseline_time>[^;]+?))?\)(?P<note>.*)$")
unmeasured = re.compile(r"^(?P<measured>\S+) / (?P<baseline>\S+?)(?: \([a-z_]+\))?: no round measured both$")
skipped = re.compile(r"ERROR OCCURRED: '(?P<reason>.*)'")

def duration(seconds):
    return f"{seconds // 60} min {seconds % 60:02d} s" if seconds >= 60 else f"{seconds} s"

runs = []
for meta in sorted(results.glob("*.meta")):
    fields = dict(line.split("=", 1) for line in meta.read_text().splitlines())
    fields["about"] = meta.with_suffix(".about").read_text().strip()
    fields["output"] = meta.with_suffix(".out").read_text()
    # The benchmark library writes its context (the processor, its caches, the load) there.
    fields["context"] = meta.with_suffix(".err").read_text()
    runs.append(fields)

dates = sorted(run["started"] for run in runs)
total = sum(int(run["seconds"]) for run in runs)
out = []
out.append("# Benchmarks")
out.append("")
out.append("<!-- Written by scripts/benchmarks.sh from the run it describes; run it again rather than edit this. -->")
out.append("")
out.append(f"Measured on {dates[0][:10]} from {dates[0][11:16]} UTC by `scripts/benchmarks.sh` (commit `{commit}`), "
           f"on {processors} processors ({processor}), in {duration(total)} in all. The load average over a minute "
           "is given before and after each program: the machine's other work runs beside the benchmarks.")
out.append("")
out.append("Each program runs a case and its baseline in turn, round after round (the baseline first in odd rounds, "
           "second in even ones), and gives for each pair the median of the rounds' ratios, the lowest and the "
           "highest, and the median times. Other work on the machine slows whole stretches of a run; the baseline "
           "measured next to its case meets the same stretch, so a round's ratio keeps what its times lose, and the "
           "median passes over the few rounds a burst of load split. The ratios belong to this processor: on "
           "another one a ratio against a plain walk of memory may differ several times over. `--rounds=N` runs "
           "another number of rounds; `--help` says what a program measures.")
out.append("")
out.append("Debian's build of the benchmark library is a debug build, whose context warns that timings may be "
           "affected. The timed loops are the programs' own code, inlined from the library's header and built as "
           "the rest of the build, and every figure is a ratio against a baseline run the same way, so the "
           "programs leave that warning out.")
out.append("")
for run in runs:
    title = run["name"] + (" (Release build)" if run["build_type"] == "Release" else "")
    out.append(f"## {title}")
    out.append("")
    out.append(run["about"].replace("\n", " "))
    out.append("")
    out.append(f"`{run['command']}` ({run['build_type']}), started at {run['started'][11:16]} UTC, took "
               f"{duration(int(run['seconds']))}; load average {run['load_before']} before, {run['load_after']} after.")
    out.append("")
    rows, reasons = [], []
    for line in run["output"].splitlines():
        found = comparison.match(line)
        if found:
            ratio = found["measured"] + " / " + found["baseline"] + (f" ({found['counter']})" if found["counter"] else "")
            times = f"{found['measured_time']} against {found['baseline_time']}" if found["measured_time"] else ""
            note = found["note"].strip().removeprefix("(").removesuffix(")")
            rows.append(f"| {ratio} | {found['median']} | {found['lowest']} to {found['highest']} | "
                        f"{found['rounds']} | {times} | {note} |")
            continue
        found = unmeasured.match(line)
        if found:
            rows.append(f"| {found['measured']} / {found['baseline']} | not measured | | 0 | | |")
            continue
        found = skipped.search(line)
        if found and found["reason"] not in reasons:
            reasons.append(found["reason"])
    out.append("| ratio | median | lowest to highest round | rounds | median times | note |")
    out.append("|---|---|---|---|---|---|")
    out.extend(rows)
    out.append("")
    for reason in reasons:
        out.append(f"Skipped: {reason}.")
        out.append("")
    out.append("<details><summary>The program's output</summary>")
    out.append("")
    out.append("```text")
    out.extend(run["context"].rstrip("\n").splitlines())
    out.extend(run["output"].rstrip("\n").splitlines())
    out.append("```")
    out.append("")
    out.append("</details>")
    out.append("")
out.append("## The capture tool's runs")
out.append("")
out.append("Each run timed whole, as its user starts it, from the top of the tree, writing into a folder of its own: "
           "the wall-clock time, and the processor time of all its processes divided by it, the cores it kept "
           "busy. A run of pictures syncs each one before it is renamed into place.")
out.append("")
out.append("| run | command | time | cores busy | file system |")
out.append("|---|---|---|---|---|")
for line in (results / "capture-runs.txt").read_text().splitlines():
    what, command, real, processor, file_system = line.split("\t")
    shown = command.replace(str(pathlib.Path.cwd()) + "/", "").replace("|", "\\|")
    cores = float(processor) / float(real) if float(real) > 0 else 0.0
    out.append(f"| {what} | `{shown}` | {float(real):.2f} s | {cores:.1f} | {file_system} |")
print("\n".join(out).rstrip("\n"))
PYTHON
mv docs/benchmarks.md.new docs/benchmarks.md
echo "Wrote docs/benchmarks.md"
