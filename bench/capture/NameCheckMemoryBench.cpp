// The most memory the capture tool's check of a run's names holds at once, before the
// first frame: the command line read and every name looked at, for a run of a million
// pictures whose pattern is a kilobyte long, against a run of a hundred of the same
// names, in the same run. The names are formed one at a time, so the ratio stays near 1
// however many there are.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bench/support/RatioMain.h"
#include "tests/support/ReplacedAllocator.h"
#include "tools/capture/CaptureOptions.h"

namespace {

// A folder of four nested folders of 240 letters each, so that the pattern beneath it is
// about a kilobyte long and every name's folders exist to be walked.
std::filesystem::path LongFolder() {
    const std::string part(240, 'a');
    return std::filesystem::temp_directory_path() / ("capture-names-" + std::to_string(getpid())) / part / part / part /
           part;
}

// Reads the command line of a run of `count` pictures and checks all its names, each
// iteration, and reports the most bytes held at once beyond what was held before.
void CheckNames(benchmark::State& state, int count) {
    const std::filesystem::path folder = LongFolder();
    std::filesystem::create_directories(folder);
    const std::string pattern = (folder / "orbit-%07d.png").string();
    const std::string inputs = (folder / "inputs").string();
    std::size_t peak = 0;
    for (auto _ : state) {
        ResetPeakHeldBytes();
        const std::size_t heldBefore = HeldBytes();
        std::string error;
        const std::optional<CaptureOptions> options = ParseCaptureArguments(
            {"--count", std::to_string(count), "--normal-map", (folder / "normal-map.png").string(), pattern}, &error);
        OutputsAtStart atStart;
        if (options) error = CheckOutputNames(*options, inputs, &atStart);
        peak = std::max(peak, PeakHeldBytes() - heldBefore);
        if (!options || !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder.parent_path().parent_path().parent_path().parent_path());
    state.SetLabel(std::to_string(pattern.size()) + "-byte pattern");
    state.counters["peak_bytes"] = static_cast<double>(peak);
}

// The peak is the same in every round; two show that it is.
constexpr int Rounds = 2;

}  // namespace

int main(int argc, char** argv) {
    const auto settings = [](benchmark::internal::Benchmark* run) {
        run->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    const BenchmarkCase million{"MillionNames",
                                [](benchmark::State& state) { CheckNames(state, LargestCaptureFrame); }};
    const BenchmarkCase hundred{"HundredNames", [](benchmark::State& state) { CheckNames(state, 100); }};
    const std::string about =
        "Checks the names of a run of a million pictures with a kilobyte-long pattern, and of a hundred,\n"
        "and reports the most memory the check held at once, the million against the hundred.\n";
    return RunComparisons(
        argc, argv, about, {{million, hundred, " (peak of the check; bounded: within 2)", "peak_bytes", settings}}, Rounds);
}
