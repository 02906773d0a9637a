// The shared main of the benchmarks: runs each measured case and its baseline in turn,
// round after round within one run, and prints for each pair the median of the rounds'
// ratios (time per iteration, or a counter it names, such as a peak of memory) with the
// lowest and highest of them. A busy machine slows whole stretches of a run; a baseline
// measured just before or after its case shares the stretch, so the ratio of a round
// keeps what the times lose, and the median passes over the rounds a burst of load split.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// One case a benchmark program times: the name it is reported under and its body.
struct BenchmarkCase {
    std::string name;
    std::function<void(benchmark::State&)> body;
};

// A measured case held against its baseline.
struct Comparison {
    BenchmarkCase measured;
    BenchmarkCase baseline;
    // Printed after the figures, such as the target the ratio should meet.
    std::string note = "";
    // A counter of both cases to compare in place of their times; empty for the times.
    std::string counter = "";
    // Settings given to the runs of both cases (iterations, manual time, unit).
    std::function<void(benchmark::internal::Benchmark*)> settings = nullptr;
};

// The median of the rounds' ratios and the lowest and highest of them.
struct RatioSpread {
    double median = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
};

// Of at least one value; with an even count the median is the mean of the middle two.
inline RatioSpread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    return {median, values.front(), values.back()};
}

inline double MedianOf(std::vector<double> values) {
    return SpreadOf(std::move(values)).median;
}

// The line on standard error that shows how many of a run's cases are done, how long the
// run has taken and about how long it has left, rewritten in place after each case; only
// when standard error is a terminal, so that a log or a pipe gets nothing of it.
class RunProgress {
public:
    RunProgress(std::string program, int cases)
        : program_(std::move(program)), cases_(cases), shown_(isatty(STDERR_FILENO) != 0),
          start_(std::chrono::steady_clock::now()) {}

    void Show() {
        if (!shown_ || done_ == cases_) return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::string left = "";
        if (done_ > 0) left = ", about " + Duration(seconds / done_ * (cases_ - done_)) + " left";
        std::fprintf(stderr, "\r\033[K%s: %d of %d cases done, %s so far%s", program_.c_str(), done_, cases_,
                     Duration(seconds).c_str(), left.c_str());
        std::fflush(stderr);
        written_ = true;
    }

    // Takes the line away, so that the figures written next start a line of their own.
    void Hide() {
        if (!written_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        written_ = false;
    }

    void CaseDone() {
        ++done_;
        Show();
    }

private:
    // "2 min 05 s", "42 s".
    static std::string Duration(double seconds) {
        const long whole = static_cast<long>(seconds + 0.5);
        char text[32];
        if (whole < 60) {
            std::snprintf(text, sizeof text, "%ld s", whole);
        } else {
            std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
        }
        return text;
    }

    std::string program_;
    int cases_;
    int done_ = 0;
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point start_;
};

// Keeps what each run of a round gave: the time per iteration in seconds and the counters.
// Over repetitions the median counts, the other aggregates not at all. A run that stopped
// with an error has nothing worth comparing, so its round gives no ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Measure {
        double seconds = -1.0;
        std::map<std::string, double> counters;
    };

    // `progress` is the line that shows how many of the run's cases are done.
    RatioReporter(OutputOptions options, RunProgress& progress) : ConsoleReporter(options), progress_(progress) {}

    // Debian's build of the benchmark library is a debug build, and its context opens with
    // "***WARNING*** Library was built as DEBUG. Timings may be affected." Every timed loop
    // is this program's own code, inlined from the library's header and built as this
    // build is, and each figure is a ratio against a baseline run the same way, so the
    // warning is left out of the context; the rest of it is written as the library writes it.
    bool ReportContext(const Context& context) override {
        std::ostream& errors = GetErrorStream();
        std::ostringstream written;
        SetErrorStream(&written);
        const bool reported = ConsoleReporter::ReportContext(context);
        SetErrorStream(&errors);
        std::istringstream lines(written.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("***WARNING*** Library was built as DEBUG", 0) != 0) errors << line << '\n';
        }
        errors.flush();
        progress_.Show();
        return reported;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool otherAggregate = run.run_type == Run::RT_Aggregate && run.aggregate_name != "median";
            if (run.iterations > 0 && !run.error_occurred && !otherAggregate) {
                Measure& measure = measures_[run.run_name.function_name];
                measure.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                for (const auto& [counter, value] : run.counters) measure.counters[counter] = value.value;
            }
        }
        progress_.Hide();
        ConsoleReporter::ReportRuns(runs);
        std::fflush(stdout);
        progress_.CaseDone();
    }

    // The time in seconds, or the counter, of the named run; negative where it gave none.
    double Value(const std::string& run, const std::string& counter) const {
        const auto measure = measures_.find(run);
        if (measure == measures_.end()) return -1.0;
        if (counter.empty()) return measure->second.seconds;
        const auto value = measure->second.counters.find(counter);
        return value == measure->second.counters.end() ? -1.0 : value->second;
    }

private:
    RunProgress& progress_;
    std::map<std::string, Measure> measures_;
};

// The value of --NAME=VALUE (the last one given), "true" for a bare --NAME, or the fallback.
inline std::string BenchmarkFlag(int argc, char** argv, const std::string& name, const std::string& fallback) {
    std::string value = fallback;
    const std::string bare = "--" + name;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == bare) value = "true";
        if (argument.rfind(bare + "=", 0) == 0) value = argument.substr(bare.size() + 1);
    }
    return value;
}

// Google Benchmark's reading of a yes-or-no flag: anything but a spelling of no is yes.
inline bool BenchmarkFlagIsTrue(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return !(value.empty() || value == "0" || value == "f" || value == "n" || value == "false" || value == "no" ||
             value == "off");
}

// Google Benchmark applies --benchmark_color and --benchmark_counters_tabular only to
// a reporter of its own making, so this one reads them itself: colour where asked for,
// and by default ("auto") only on a terminal that shows it, never into a pipe or a file.
inline benchmark::ConsoleReporter::OutputOptions RatioReporterOptions(int argc, char** argv) {
    const std::string colour = BenchmarkFlag(argc, argv, "benchmark_color", "auto");
    const char* terminal = std::getenv("TERM");
    const bool colourTerminal = isatty(STDOUT_FILENO) != 0 && terminal != nullptr && std::string(terminal) != "dumb";
    int options = benchmark::ConsoleReporter::OO_None;
    if (colour == "auto" ? colourTerminal : BenchmarkFlagIsTrue(colour))
        options |= benchmark::ConsoleReporter::OO_Color;
    if (BenchmarkFlagIsTrue(BenchmarkFlag(argc, argv, "benchmark_counters_tabular", "false"))) {
        options |= benchmark::ConsoleReporter::OO_Tabular;
    }
    return static_cast<benchmark::ConsoleReporter::OutputOptions>(options);
}

// "1.2 ms": a time in seconds in the unit that shows it best.
inline std::string ShortTime(double seconds) {
    const char* unit = "s";
    double value = seconds;
    if (seconds < 1e-6) {
        value = seconds * 1e9;
        unit = "ns";
    } else if (seconds < 1e-3) {
        value = seconds * 1e6;
        unit = "us";
    } else if (seconds < 1.0) {
        value = seconds * 1e3;
        unit = "ms";
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 10.0 ? "%.2f %s" : "%.0f %s", value, unit);
    return text;
}

// The name a case's run of the given round is reported under.
inline std::string RoundName(const BenchmarkCase& benchmarkCase, int round) {
    return benchmarkCase.name + "/round:" + std::to_string(round);
}

// "measured / baseline = 1.02 (median of 9 rounds, from 0.95 to 1.10; 61.2 us against
// 60.0 us)", followed by the note; of the named counter where one is given, and then
// without the times.
inline void PrintComparison(const RatioReporter& reporter, const Comparison& comparison, int rounds) {
    std::vector<double> ratios;
    std::vector<double> measuredTimes;
    std::vector<double> baselineTimes;
    for (int round = 1; round <= rounds; ++round) {
        const double measured = reporter.Value(RoundName(comparison.measured, round), comparison.counter);
        const double baseline = reporter.Value(RoundName(comparison.baseline, round), comparison.counter);
        if (measured < 0.0 || baseline <= 0.0) continue;
        ratios.push_back(measured / baseline);
        measuredTimes.push_back(measured);
        baselineTimes.push_back(baseline);
    }
    const std::string& measuredName = comparison.measured.name;
    const std::string& baselineName = comparison.baseline.name;
    const std::string of = comparison.counter.empty() ? "" : " (" + comparison.counter + ")";
    if (ratios.empty()) {
        std::printf("%s / %s%s: no round measured both\n", measuredName.c_str(), baselineName.c_str(), of.c_str());
        return;
    }
    const RatioSpread spread = SpreadOf(ratios);
    const std::string times = comparison.counter.empty() ? "; " + ShortTime(MedianOf(measuredTimes)) + " against " +
                                                               ShortTime(MedianOf(baselineTimes))
                                                         : "";
    std::printf("%s / %s%s = %.2f (median of %zu rounds, from %.2f to %.2f%s)%s\n", measuredName.c_str(),
                baselineName.c_str(), of.c_str(), spread.median, ratios.size(), spread.lowest, spread.highest,
                times.c_str(), comparison.note.c_str());
}

// Takes --rounds=N out of the arguments (Google Benchmark refuses flags it does not
// know): how many times each case and its baseline run, in turn. 0 when it is no count.
inline int TakeRoundsFlag(int* pArgc, char** argv, int fallback) {
    int rounds = fallback;
    int kept = 1;
    for (int at = 1; at < *pArgc; ++at) {
        const std::string argument = argv[at];
        if (argument.rfind("--rounds=", 0) == 0) {
            char* end = nullptr;
            const long value = std::strtol(argument.c_str() + 9, &end, 10);
            rounds = *end == '\0' && value > 0 && value <= 1000 ? static_cast<int>(value) : 0;
        } else {
            argv[kept++] = argv[at];
        }
    }
    *pArgc = kept;
    return rounds;
}

// --help: the usage, what the program measures (`about`), --rounds, then the benchmark
// library's own options.
inline void PrintBenchmarkHelp(const char* program, const std::string& about, int defaultRounds) {
    std::printf("usage: %s [--rounds=N] [benchmark options]\n%s"
                "  --rounds=N  run each case and its baseline N times in turn, 1 to 1000 (default %d)\n"
                "  --help      print this and end\n"
                "The benchmark library's options:\n",
                program, about.c_str(), defaultRounds);
    std::fflush(stdout);
    benchmark::PrintDefaultHelp();
}

// Runs the comparisons round by round: in each round every measured case and its
// baseline once, the two in turn, the baseline first in odd rounds and second in even
// ones, so that neither always follows the other. A baseline that several cases share
// runs once a round. `about` says in a line or two what the program measures, for --help.
inline int RunComparisons(int argc, char** argv, const std::string& about, const std::vector<Comparison>& comparisons,
                          int defaultRounds) {
    const std::string program = argc > 0 ? std::string(argv[0]).substr(std::string(argv[0]).rfind('/') + 1) : "";
    for (int at = 1; at < argc; ++at) {
        if (std::string(argv[at]) == "--help") {
            PrintBenchmarkHelp(program.c_str(), about, defaultRounds);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    const int rounds = TakeRoundsFlag(&argc, argv, defaultRounds);
    if (rounds == 0) {
        std::fprintf(stderr, "%s: --rounds takes a whole number from 1 to 1000\n", argv[0]);
        return 1;
    }
    // Read before Initialize, which takes the flags it knows out of argv.
    const benchmark::ConsoleReporter::OutputOptions options = RatioReporterOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int cases = 0;
    for (int round = 1; round <= rounds; ++round) {
        std::set<std::string> registeredThisRound;
        for (const Comparison& comparison : comparisons) {
            const bool baselineFirst = round % 2 == 1;
            for (const BenchmarkCase* benchmarkCase : {baselineFirst ? &comparison.baseline : &comparison.measured,
                                                       baselineFirst ? &comparison.measured : &comparison.baseline}) {
                const std::string name = RoundName(*benchmarkCase, round);
                if (!registeredThisRound.insert(name).second) continue;
                benchmark::internal::Benchmark* registered =
                    benchmark::RegisterBenchmark(name.c_str(), benchmarkCase->body);
                if (comparison.settings) comparison.settings(registered);
                ++cases;
            }
        }
    }
    RunProgress progress(program, cases);
    RatioReporter reporter(options, progress);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    progress.Hide();
    for (const Comparison& comparison : comparisons) PrintComparison(reporter, comparison, rounds);
    benchmark::Shutdown();
    return 0;
}
