// The shared main of the benchmarks: runs them, then prints each measured benchmark's time
// per iteration as a ratio of its baseline's, both taken in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Keeps each benchmark's time per iteration so that the ratio can be printed at the end,
// under the benchmark's name with its arguments but without the settings of the run
// (iterations, manual time). A run that stopped with an error has no time worth
// comparing, so it gives no ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations > 0 && !run.error_occurred) {
                const std::string& arguments = run.run_name.args;
                const std::string name = run.run_name.function_name + (arguments.empty() ? "" : "/" + arguments);
                timePerIteration_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "measured / baseline = 2.41", followed by the note where one is given.
    void PrintRatio(const std::string& measured, const std::string& baseline, const std::string& note) const {
        const auto m = timePerIteration_.find(measured);
        const auto b = timePerIteration_.find(baseline);
        if (m == timePerIteration_.end() || b == timePerIteration_.end() || b->second <= 0.0) return;
        std::printf("%s / %s = %.2f%s\n", measured.c_str(), baseline.c_str(), m->second / b->second, note.c_str());
    }

private:
    std::map<std::string, double> timePerIteration_;
};

struct RatioOfRuns {
    std::string measured;
    std::string baseline;
    std::string note;
};

inline int RunBenchmarksWithRatios(int argc, char** argv, const std::vector<RatioOfRuns>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioOfRuns& ratio : ratios) reporter.PrintRatio(ratio.measured, ratio.baseline, ratio.note);
    benchmark::Shutdown();
    return 0;
}

inline int RunBenchmarksWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline,
                                  const std::string& note = "") {
    return RunBenchmarksWithRatios(argc, argv, {{measured, baseline, note}});
}
