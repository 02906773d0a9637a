// quillmere-icon OUT.png: draws the application icon, the 256 x 256 lit square of the
// frame the capture tool shows on its title picture, from the pictures beside the tool.
// Exit status 0 on success (and after --help), 1 when the run or the writing fails, 2 on
// a usage error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/StandardErrorLines.h"
#include "tools/SingleOperandCommand.h"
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

constexpr SingleOperandCommand Command{
    "quillmere-icon", "usage: quillmere-icon OUT.png",
    "Draws the application icon into OUT.png: the 256 x 256 lit square of the demonstration's\n"
    "frame 600, from heightmap.bmp and texturemap.bmp beside the tool.\n"
    "  --help  print this and end\n"
    "Exit status: 0 drawn, 1 the run or the writing failed, 2 a usage error.\n",
    "output file"};

int Fail(const std::string& reason) {
    return ToolFailure(Command, reason);
}

}  // namespace

int main(int argc, char** argv) {
    // The demonstration's own lines, a set-up failure's among them, speak for the tool.
    HeadEveryLineWith(Command.toolName);
    std::string outputPath;
    if (const std::optional<int> status = ReadSingleOperand(Command, argc, argv, &outputPath)) return *status;
    CaptureOptions options;
    options.frame = IconFrame;
    options.outputPath = outputPath;
    const CapturedPictures pictures = CapturePictures(options);
    // A program that failed has said why in its own line.
    if (pictures.programReported) return ToolExitFailed;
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
    return ToolExitSucceeded;
}
