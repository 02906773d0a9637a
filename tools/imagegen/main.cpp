// quillmere-imagegen OUTDIR: draws the demonstration's heightmap.bmp (8-bit grey) and
// texturemap.bmp (24-bit colour) into OUTDIR, writing each file that does not already
// hold exactly that picture and leaving the others untouched, so that a build can run it
// every time: a damaged picture is drawn again, a sound one keeps its date and nothing
// that depends on it is made again. Exit status 0 on success (and after --help), 1 when
// a picture cannot be written, 2 on a usage error.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/SingleOperandCommand.h"
#include "tools/imagegen/BmpWriter.h"
#include "tools/imagegen/WallPicture.h"

namespace {

constexpr SingleOperandCommand Command{
    "quillmere-imagegen", "usage: quillmere-imagegen OUTDIR",
    "Draws the demonstration's two pictures into OUTDIR: heightmap.bmp (8-bit grey levels read\n"
    "as heights) and texturemap.bmp (24-bit colour). A file that already holds its picture is\n"
    "left as it is; any other is written anew.\n"
    "  --help  print this and end\n"
    "Exit status: 0 drawn, 1 a picture could not be written, 2 a usage error.\n",
    "output folder"};

int Fail(const std::string& reason) {
    return ToolFailure(Command, reason);
}

// Writes the picture unless the file already holds it.
bool BringUpToDate(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* pError) {
    return FileHoldsBytes(path, bytes) || WriteFileBytes(path, bytes, pError);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (const std::optional<int> status = ReadSingleOperand(Command, argc, argv, &folder)) return *status;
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
    return ToolExitSucceeded;
}
