// The shared main of the benchmarks: runs them, then prints each measured benchmark's time
// per iteration (or a counter it names, such as a peak of memory) as a ratio of its
// baseline's, both taken in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Keeps each benchmark's time per iteration so that the ratio can be printed at the end,
// under the benchmark's name with its arguments but without the settings of the run
// (iterations, manual time). Over repetitions the median counts, the other aggregates
// not at all. A run that stopped with an error has no time worth comparing, so it gives
// no ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool otherAggregate = run.run_type == Run::RT_Aggregate && run.aggregate_name != "median";
            if (run.iterations > 0 && !run.error_occurred && !otherAggregate) {
                const std::string& arguments = run.run_name.args;
                const std::string name = run.run_name.function_name + (arguments.empty() ? "" : "/" + arguments);
                timePerIteration_[name] = run.GetAdjustedRealTime();
                for (const auto& [counter, value] : run.counters) counters_[name][counter] = value.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "measured / baseline = 2.41", followed by the note where one is given: of the time
    // per iteration, or of the named counter.
    void PrintRatio(const std::string& measured, const std::string& baseline, const std::string& note,
                    const std::string& counter = "") const {
        const auto m = Measure(measured, counter);
        const auto b = Measure(baseline, counter);
        if (m < 0.0 || b <= 0.0) return;
        const std::string of = counter.empty() ? "" : " (" + counter + ")";
        std::printf("%s / %s%s = %.2f%s\n", measured.c_str(), baseline.c_str(), of.c_str(), m / b, note.c_str());
    }

private:
    // The run's time per iteration, or its counter; negative where the run gave none.
    double Measure(const std::string& name, const std::string& counter) const {
        if (counter.empty()) {
            const auto time = timePerIteration_.find(name);
            return time == timePerIteration_.end() ? -1.0 : time->second;
        }
        const auto run = counters_.find(name);
        if (run == counters_.end()) return -1.0;
        const auto value = run->second.find(counter);
        return value == run->second.end() ? -1.0 : value->second;
    }

    std::map<std::string, double> timePerIteration_;
    std::map<std::string, std::map<std::string, double>> counters_;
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

struct RatioOfRuns {
    std::string measured;
    std::string baseline;
    std::string note;
    // A counter of both runs to compare in place of their times; empty for the times.
    std::string counter = "";
};

inline int RunBenchmarksWithRatios(int argc, char** argv, const std::vector<RatioOfRuns>& ratios) {
    // Read before Initialize, which takes the flags it knows out of argv.
    const benchmark::ConsoleReporter::OutputOptions options = RatioReporterOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioOfRuns& ratio : ratios) reporter.PrintRatio(ratio.measured, ratio.baseline, ratio.note, ratio.counter);
    benchmark::Shutdown();
    return 0;
}

inline int RunBenchmarksWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline,
                                  const std::string& note = "") {
    return RunBenchmarksWithRatios(argc, argv, {{measured, baseline, note}});
}
