// A run of the capture tool's frames, each iteration 600 of them (ten seconds of the
// demonstration), against the same run whose frames go nowhere, which is what the
// device and the program's loop cost alone:
//  - Stream: converted to 4:2:0 and written as a YUV4MPEG2 stream to /dev/null;
//  - Pictures/T: encoded as numbered PNGs by T threads into a temporary folder, once
//    with one thread and once with every one the machine runs.
// Each reports frames a second; the ratios say what the stream and the pictures cost
// beside the frames, and how much the encoders gain from the machine's cores.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/RatioMain.h"
#include "tools/capture/FrameCapture.h"
#include "tools/capture/FrameWriters.h"

namespace {

constexpr int FramesPerRun = 600;

CaptureOptions RunOptions(const std::string& output, OutputKind kind) {
    CaptureOptions options;
    options.assetsFolder = DEMO_IMAGES_FOLDER;
    options.count = FramesPerRun;
    options.outputPath = output;
    options.outputKind = kind;
    return options;
}

// Runs the frames through the writer; false, with the reason given to the benchmark, on
// a failure.
bool RunThrough(benchmark::State& state, const CaptureOptions& options, FrameWriter& writer) {
    const CaptureRun run = RunCapture(options, [&](const FrameView& frame, int number) {
        return writer.Take(frame, number);
    });
    const std::string written = writer.Finish();
    if (!run.error.empty() || !written.empty()) {
        state.SkipWithError((run.error + written).c_str());
        return false;
    }
    return true;
}

void CountFrames(benchmark::State& state) {
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FramesPerRun, benchmark::Counter::kIsRate);
}

void DeviceFrames(benchmark::State& state) {
    const CaptureOptions options = RunOptions("unused.png", OutputKind::NumberedPictures);
    for (auto _ : state) {
        const CaptureRun run = RunCapture(options, [](const FrameView&, int) { return std::string(); });
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
    }
    CountFrames(state);
}

void Stream(benchmark::State& state) {
    const CaptureOptions options = RunOptions("/dev/null", OutputKind::Stream);
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<OutputFile> file = OutputFile::Create(options.outputPath, &error);
        if (file == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
        PlacedFiles placed;
        const std::unique_ptr<FrameWriter> writer = MakeStreamWriter(std::move(file), placed);
        if (!RunThrough(state, options, *writer)) return;
    }
    CountFrames(state);
}

void Pictures(benchmark::State& state, unsigned threads) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("capture-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const CaptureOptions options = RunOptions((folder / "frame-%04d.png").string(), OutputKind::NumberedPictures);
    for (auto _ : state) {
        PlacedFiles placed(options.outputPath);
        // Each round's pictures replace the round's before.
        const std::unique_ptr<FrameWriter> writer =
            MakePictureWriter(options.outputPath, threads, OutputsAtStart(), placed);
        if (!RunThrough(state, options, *writer)) break;
    }
    std::filesystem::remove_all(folder);
    CountFrames(state);
}

// Five rounds; a run of pictures by one encoder takes one iteration of about six seconds.
constexpr int Rounds = 5;

}  // namespace

int main(int argc, char** argv) {
    const unsigned allThreads = std::max(1u, std::thread::hardware_concurrency());
    const BenchmarkCase device{"DeviceFrames", DeviceFrames};
    const BenchmarkCase stream{"Stream", Stream};
    const BenchmarkCase oneEncoder{"Pictures/1", [](benchmark::State& state) { Pictures(state, 1); }};
    const BenchmarkCase allEncoders{"Pictures/" + std::to_string(allThreads),
                                    [allThreads](benchmark::State& state) { Pictures(state, allThreads); }};
    const auto settings = [](benchmark::internal::Benchmark* run) {
        run->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    };
    const std::string gain = " (what the cores gain; at most " + std::to_string(allThreads) + ")";
    const std::string about =
        "Runs the capture tool's frames, 600 an iteration, to nothing (the device and the program's loop alone),\n"
        "as a YUV4MPEG2 stream to /dev/null and as numbered PNG pictures by one encoder and by one a core,\n"
        "and reports frames a second, each against the frames alone, round after round.\n";
    return RunComparisons(argc, argv, about,
                          {{stream, device, " (the stream's cost beside the frames)", "", settings},
                           {oneEncoder, device, " (one encoder)", "", settings},
                           {allEncoders, device, " (an encoder a core)", "", settings},
                           {oneEncoder, allEncoders, gain, "", settings}},
                          Rounds);
}
