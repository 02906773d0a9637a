// quillmere-icon OUT.png: draws the application icon, the 256 x 256 lit square of the
// frame the capture tool shows on its title picture, from the pictures beside the tool.
// Exit status 0 on success (and after --help), 1 when the run or the writing fails, 2 on
// a usage error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/StandardErrorLines.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/FrameCapture.h"
#include "tools/capture/PngWriter.h"

namespace {

// The frame whose light stands at the lower right of the square, as on the README's
// picture; the square lies in the middle of the 640 x 480 frame.
constexpr int IconFrame = 600;
constexpr int SquareLeft = 192;
constexpr int SquareTop = 112;
constexpr int SquareSide = 256;
constexpr int BytesPerPixel = 3;

constexpr const char* ToolName = "quillmere-icon";
constexpr const char* Usage = "usage: quillmere-icon OUT.png";
constexpr const char* Help =
    "Draws the application icon into OUT.png: the 256 x 256 lit square of the demonstration's\n"
    "frame 600, from heightmap.bmp and texturemap.bmp beside the tool.\n"
    "  --help  print this and end\n"
    "Exit status: 0 drawn, 1 the run or the writing failed, 2 a usage error.\n";

constexpr int ExitSucceeded = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

int Fail(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", ToolName, reason.c_str());
    return ExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    // The demonstration's own lines, a set-up failure's among them, speak for the tool.
    HeadEveryLineWith(ToolName);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        if (std::printf("%s\n%s", Usage, Help) < 0 || std::fflush(stdout) != 0) {
            return Fail("the help could not be written to standard output");
        }
        return ExitSucceeded;
    }
    // A file named like an option is far likelier a mistyped option; "./-x" names one.
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
        const std::string reason = arguments.size() != 1 ? "one output file expected"
                                   : arguments[0].empty() ? "an empty output file name"
                                                          : "unknown option " + arguments[0];
        std::fprintf(stderr, "%s: %s\n%s: %s\n", ToolName, reason.c_str(), ToolName, Usage);
        return ExitUsage;
    }
    CaptureOptions options;
    options.frame = IconFrame;
    options.outputPath = arguments[0];
    const CapturedPictures pictures = CapturePictures(options);
    // A program that failed has said why in its own line.
    if (pictures.programReported) return ExitFailed;
    if (!pictures.error.empty()) return Fail(pictures.error);
    if (pictures.frameWidth < SquareLeft + SquareSide || pictures.frameHeight < SquareTop + SquareSide) {
        return Fail("the frame is " + std::to_string(pictures.frameWidth) + " x " +
                    std::to_string(pictures.frameHeight) + ", too small to hold the square");
    }

    const std::size_t frameRow = static_cast<std::size_t>(pictures.frameWidth) * BytesPerPixel;
    const std::size_t squareRow = static_cast<std::size_t>(SquareSide) * BytesPerPixel;
    std::vector<std::uint8_t> square;
    square.reserve(squareRow * SquareSide);
    for (int row = 0; row < SquareSide; ++row) {
        const auto rowStart = pictures.frameRgb.begin() +
                              static_cast<std::ptrdiff_t>((SquareTop + row) * frameRow + SquareLeft * BytesPerPixel);
        square.insert(square.end(), rowStart, rowStart + static_cast<std::ptrdiff_t>(squareRow));
    }
    std::string error;
    if (!WritePng(options.outputPath, SquareSide, SquareSide, PngLayout::Rgb, square, &error)) return Fail(error);
    return ExitSucceeded;
}
