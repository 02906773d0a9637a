// quillmere-capture [--assets DIR] [--frame N] [--stages K] [--kernels SET] [--no-fast-paths]
//                   [--normal-map FILE] OUT.png
// Runs the demonstration headless and writes the frame that loop iteration N presented
// as a PNG. Exit status 0 on success (and after --help), 1 when set-up or writing fails,
// 2 on a usage error.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/capture/CaptureOptions.h"
#include "tools/capture/FrameCapture.h"
#include "tools/capture/PngWriter.h"

namespace {

constexpr int ExitSucceeded = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

int Fail(const std::string& reason) {
    std::fprintf(stderr, "quillmere-capture: %s\n", reason.c_str());
    return ExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<CaptureOptions> options =
        ParseCaptureArguments(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "quillmere-capture: %s\n%s\n", error.c_str(), CaptureUsage);
        return ExitUsage;
    }
    if (options->helpWanted) {
        if (std::printf("%s\n%s\n", CaptureUsage, CaptureHelp().c_str()) < 0 || std::fflush(stdout) != 0) {
            return Fail("the help could not be written to standard output");
        }
        return ExitSucceeded;
    }

    const CapturedPictures pictures = CapturePictures(*options);
    // A program that failed has said why in its own line; the tool adds none.
    if (pictures.programReported) return ExitFailed;
    if (!pictures.error.empty()) return Fail(pictures.error);
    // A failed run leaves neither file: the normal map goes first, and is taken back
    // when the frame then cannot be written. A write that fails removes its own file.
    const bool normalMapWanted = !options->normalMapPath.empty();
    if (normalMapWanted && !WritePng(options->normalMapPath, pictures.normalMapWidth, pictures.normalMapHeight,
                                     PngLayout::Rgba, pictures.normalMapRgba, &error)) {
        return Fail(error);
    }
    if (!WritePng(options->outputPath, pictures.frameWidth, pictures.frameHeight, PngLayout::Rgb, pictures.frameRgb,
                  &error)) {
        if (normalMapWanted) RemoveWrittenPng(options->normalMapPath);
        return Fail(error);
    }
    return ExitSucceeded;
}
