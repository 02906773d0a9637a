// quillmere-imagegen OUTDIR: draws the demonstration's heightmap.bmp (8-bit grey) and
// texturemap.bmp (24-bit colour) into OUTDIR, writing each file that does not already
// hold exactly that picture and leaving the others untouched, so that a build can run it
// every time: a damaged picture is drawn again, a sound one keeps its date and nothing
// that depends on it is made again. Exit status 0 on success (and after --help), 1 when
// a picture cannot be written, 2 on a usage error.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/imagegen/BmpWriter.h"
#include "tools/imagegen/WallPicture.h"

namespace {

constexpr const char* ToolName = "quillmere-imagegen";
constexpr const char* Usage = "usage: quillmere-imagegen OUTDIR";
constexpr const char* Help =
    "Draws the demonstration's two pictures into OUTDIR: heightmap.bmp (8-bit grey levels read\n"
    "as heights) and texturemap.bmp (24-bit colour). A file that already holds its picture is\n"
    "left as it is; any other is written anew.\n"
    "  --help  print this and end\n"
    "Exit status: 0 drawn, 1 a picture could not be written, 2 a usage error.\n";

constexpr int ExitSucceeded = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

int Fail(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", ToolName, reason.c_str());
    return ExitFailed;
}

// Writes the picture unless the file already holds it.
bool BringUpToDate(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* pError) {
    return FileHoldsBytes(path, bytes) || WriteFileBytes(path, bytes, pError);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        if (std::printf("%s\n%s", Usage, Help) < 0 || std::fflush(stdout) != 0) {
            return Fail("the help could not be written to standard output");
        }
        return ExitSucceeded;
    }
    // A folder named like an option is far likelier a mistyped option; "./-x" names one.
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
        const std::string reason = arguments.size() != 1 ? "one output folder expected"
                                   : arguments[0].empty() ? "an empty output folder name"
                                                          : "unknown option " + arguments[0];
        std::fprintf(stderr, "%s: %s\n%s: %s\n", ToolName, reason.c_str(), ToolName, Usage);
        return ExitUsage;
    }
    const std::string folder = arguments[0];
    const WallPictures pictures = DrawWallPictures();
    const std::vector<std::uint8_t> heightMap = EncodeGreyBmp(pictures.heights);
    const std::vector<std::uint8_t> colourMap = EncodeColourBmp(pictures.colours);
    // The encoders answer a picture whose size disagrees with its pixels with no bytes;
    // an empty file would pass for a written one.
    if (heightMap.empty() || colourMap.empty()) return Fail("the pictures could not be encoded");
    std::string error;
    if (!BringUpToDate(folder + "/heightmap.bmp", heightMap, &error) ||
        !BringUpToDate(folder + "/texturemap.bmp", colourMap, &error)) {
        return Fail(error);
    }
    return ExitSucceeded;
}
