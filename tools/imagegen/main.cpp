// quillmere-imagegen OUTDIR: writes the demonstration's heightmap.bmp (8-bit grey) and
// texturemap.bmp (24-bit colour) into OUTDIR.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/imagegen/BmpWriter.h"
#include "tools/imagegen/WallPicture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillmere-imagegen OUTDIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    const WallPictures pictures = DrawWallPictures();
    const std::vector<std::uint8_t> heightMap = EncodeGreyBmp(pictures.heights);
    const std::vector<std::uint8_t> colourMap = EncodeColourBmp(pictures.colours);
    // The encoders answer a picture whose size disagrees with its pixels with no bytes;
    // an empty file would pass for a written one.
    if (heightMap.empty() || colourMap.empty()) {
        std::fprintf(stderr, "quillmere-imagegen: the pictures could not be encoded\n");
        return 1;
    }
    std::string error;
    if (!WriteFileBytes(folder + "/heightmap.bmp", heightMap, &error) ||
        !WriteFileBytes(folder + "/texturemap.bmp", colourMap, &error)) {
        std::fprintf(stderr, "quillmere-imagegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
