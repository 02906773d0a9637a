// quillmere-capture [--assets DIR] [--frame N] [--count K] [--device NAME] [--stages K]
//                   [--kernels SET] [--no-fast-paths] [--normal-map FILE] [--] OUT
// Runs the demonstration headless and writes the frames that loop iterations N to
// N + K - 1 presented: as PNG pictures or as a YUV4MPEG2 stream. Every file is put in
// place only when it is whole, and a failed run takes back those it made. Exit status 0
// on success (and after --help), 1 when set-up or writing fails, 2 on a usage error; an
// interrupt or a terminate signal ends it by that signal (on Windows Ctrl+C, Ctrl+Break
// or the console's close, with 128 + the signal's number), after it took back what it had
// made.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ResultError.h"
#include "common/StandardErrorLines.h"
#include "platform/process/EndSignals.h"
#include "platform/process/ProgramFolder.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/FrameCapture.h"
#include "tools/capture/FrameWriters.h"
#include "tools/capture/OutputFile.h"
#include "tools/capture/PngWriter.h"
#include "tools/capture/ProgressLine.h"
#include "tools/capture/SystemCapture.h"
#include "tools/capture/ToolArguments.h"

namespace {

constexpr const char* ToolName = "quillmere-capture";
constexpr int ExitSucceeded = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Every line of the tool's own: a name in it may hold any byte, and a line break or an
// escape sequence in it must neither split the line nor reach the terminal as such.
void Say(const std::string& text) {
    (void)WriteStandardErrorLine(ToolName, EscapeControlCharacters(text));
}

// A run that an end signal stopped says nothing of what the signal cut short: it ends by
// the signal.
int Fail(const std::string& reason) {
    if (ReceivedEndSignal() == 0) Say(reason);
    return ExitFailed;
}

int UsageError(const std::string& reason) {
    Say(reason);
    Say(CaptureUsage);
    return ExitUsage;
}

// The run: each file is put in place through `placed` when it is whole, the pictures
// as they come, the stream and the normal map at the end, each as what its name held at
// the start asks.
int Capture(const CaptureOptions& options, const OutputsAtStart& atStart, PlacedFiles& placed) {
    std::string error;
    std::unique_ptr<FrameWriter> writer;
    if (options.outputKind == OutputKind::Stream) {
        std::unique_ptr<OutputFile> stream =
            OutputFile::Create(options.outputPath, atStart.Frame(options.frame), &error);
        if (stream == nullptr) return Fail(error);
        writer = MakeStreamWriter(std::move(stream), placed);
        if (writer == nullptr) return Fail(StreamsUnavailable());
    } else {
        // Encoding a picture takes longer than drawing it: a run keeps every core busy.
        writer = MakePictureWriter(options.outputPath, options.count > 1 ? std::thread::hardware_concurrency() : 1,
                                   atStart, placed);
    }

    ProgressLine progress(options.count, options.count > 1 && ProgressLine::StandardErrorIsTerminal());
    const CaptureRun run = RunCapture(options, [&](const FrameView& frame, int frameNumber) {
        if (ReceivedEndSignal() != 0) return std::string("stopped by signal ") + std::to_string(ReceivedEndSignal());
        std::string taken = writer->Take(frame, frameNumber);
        if (taken.empty()) progress.FrameDone();
        return taken;
    });
    progress.End();
    // The encoders finish before anything is reported, so that no file is left half
    // made; a stream cut short never takes the place of the file it was to replace.
    if (ReceivedEndSignal() != 0 || !run.error.empty()) {
        writer->Abandon();
        if (ReceivedEndSignal() != 0) return ExitFailed;
        // A program that failed has said why in its own line; the tool adds none.
        return run.programReported ? ExitFailed : Fail(run.error);
    }
    const std::string written = writer->Finish();
    if (ReceivedEndSignal() != 0) return ExitFailed;
    if (!written.empty()) return Fail(written);

    if (!options.normalMapPath.empty()) {
        std::unique_ptr<OutputFile> normalMap = OutputFile::Create(options.normalMapPath, atStart.NormalMap(), &error);
        if (normalMap == nullptr ||
            !EncodePng(*normalMap, run.normalMapWidth, run.normalMapHeight, PngLayout::Rgba, run.normalMapRgba,
                       &error) ||
            !placed.Place(std::move(normalMap), &error)) {
            return Fail(error);
        }
    }
    // Success is reported only for files that are still this run's own, each whole.
    const std::string notOwn = placed.FirstNotOwn();
    return notOwn.empty() ? ExitSucceeded : Fail(notOwn);
}

}  // namespace

int main(int argc, char** argv) {
    // The demonstration's own lines, a set-up failure's among them, speak for the tool.
    HeadEveryLineWith(ToolName);
    // A reader that has gone and a file past the size limit are failures with a reason,
    // not signals that end the tool where it stands.
    if (!OutputFile::KeepWriteFailuresAsErrors()) {
        return Fail("the broken-pipe and file-size signals could not be ignored");
    }

    std::string error;
    const std::vector<std::string> arguments = ToolArguments(argc, argv, &error);
    if (!error.empty()) return Fail(error);
    const std::optional<CaptureOptions> options = ParseCaptureArguments(arguments, &error);
    if (!options) return UsageError(error);
    if (options->helpWanted) {
        if (std::printf("%s\n%s\n", CaptureUsage, CaptureHelp().c_str()) < 0 || std::fflush(stdout) != 0) {
            return Fail("the help could not be written to standard output");
        }
        return ExitSucceeded;
    }
    // What this build cannot do is refused before anything runs.
    std::string unavailable = options->outputKind == OutputKind::Stream ? StreamsUnavailable() : std::string();
    if (unavailable.empty() && options->device == CaptureDevice::Direct3D8) unavailable = SystemDirect3DUnavailable();
    if (!unavailable.empty()) return UsageError(unavailable);
    std::string inputFolder = options->assetsFolder;
    if (inputFolder.empty() && FAILED(ExecutableFolder(&inputFolder))) {
        return Fail("the tool's own folder, where the pictures lie, could not be found");
    }
    // What every output name holds is looked at once, before the first frame: a name
    // that held nothing is then made only where it is still free.
    OutputsAtStart atStart;
    const std::string overInput = CheckOutputNames(*options, inputFolder, &atStart);
    if (!overInput.empty()) return UsageError(overInput);
    if (!CatchEndSignals()) return Fail("the interrupt and terminate signals could not be caught");

    PlacedFiles placed(options->outputPath);
    const int status = Capture(*options, atStart, placed);
    // A failed or interrupted run takes back the files it made; one interrupted then
    // ends as the signal asked.
    if (status != ExitSucceeded || ReceivedEndSignal() != 0) placed.TakeBack();
    if (ReceivedEndSignal() != 0) EndProcessBySignal(ReceivedEndSignal());
    return status;
}
