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

#include <filesystem>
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
BENCHMARK(DeviceFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
BENCHMARK(Stream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void Pictures(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("capture-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const CaptureOptions options = RunOptions((folder / "frame-%04d.png").string(), OutputKind::NumberedPictures);
    for (auto _ : state) {
        PlacedFiles placed;
        const std::unique_ptr<FrameWriter> writer =
            MakePictureWriter(options.outputPath, static_cast<unsigned>(state.range(0)), placed);
        if (!RunThrough(state, options, *writer)) break;
    }
    std::filesystem::remove_all(folder);
    CountFrames(state);
}
BENCHMARK(Pictures)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    const std::string allThreads = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"Stream", "DeviceFrames", " (the stream's cost beside the frames)"},
         {"Pictures/1", "DeviceFrames", " (one encoder)"},
         {"Pictures/" + allThreads, "DeviceFrames", " (an encoder a core)"},
         {"Pictures/1", "Pictures/" + allThreads, " (what the cores gain; at most " + allThreads + ")"}});
}
