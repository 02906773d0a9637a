// quillmere-imagegen OUTDIR: writes the demonstration's heightmap.bmp (8-bit grey) and
// texturemap.bmp (24-bit colour) into OUTDIR.
#include <cstdio>
#include <string>

#include "tools/imagegen/BmpWriter.h"
#include "tools/imagegen/WallPicture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillmere-imagegen OUTDIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    const WallPictures pictures = DrawWallPictures();
    std::string error;
    if (!WriteFileBytes(folder + "/heightmap.bmp", EncodeGreyBmp(pictures.heights), &error) ||
        !WriteFileBytes(folder + "/texturemap.bmp", EncodeColourBmp(pictures.colours), &error)) {
        std::fprintf(stderr, "quillmere-imagegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
