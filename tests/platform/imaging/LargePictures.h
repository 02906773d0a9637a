// Pictures whose declared size is far above the 256 x 256 level they are loaded into:
// run-length files that declare millions of texels and hold only the end code, and a
// plain picture that holds them all. A load's memory must not follow what they declare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/imaging/BitmapBuilder.h"

struct LargePicture {
    std::string name;
    // The file: these bytes, then zeros up to fileSize (which take no disk space).
    Bytes start;
    std::uint64_t fileSize = 0;
};

// A run-length file of width x height whose stream is the end-of-bitmap code alone.
inline LargePicture EndCodeOnlyPicture(std::int32_t width, std::int32_t height, std::uint32_t colours) {
    LargePicture picture{"run-length " + std::to_string(width) + " x " + std::to_string(height) + ", end code only",
                         BuildBitmap({.width = width,
                                      .height = height,
                                      .compression = 1,
                                      .coloursUsed = colours,
                                      .palette = std::vector<std::uint32_t>(colours, 0x808080),
                                      .pixels = {0, 1}})};
    picture.fileSize = picture.start.size();
    return picture;
}

// A 32-bit picture of width x height, every texel held (and zero).
inline LargePicture WholePicture(std::int32_t width, std::int32_t height) {
    LargePicture picture{"32-bit " + std::to_string(width) + " x " + std::to_string(height),
                         BuildBitmap({.width = width, .height = height, .bitCount = 32})};
    picture.fileSize = picture.start.size() + std::uint64_t{4} * static_cast<std::uint32_t>(width) *
                                                  static_cast<std::uint32_t>(height);
    return picture;
}

// The 120-byte and 1,080-byte run-length files, and a whole picture of wholeSide x
// wholeSide (8192 makes the largest image allowed, 256 MiB of texels).
inline std::vector<LargePicture> LargePictures(std::int32_t wholeSide) {
    return {EndCodeOnlyPicture(8192, 8192, 16), EndCodeOnlyPicture(16384, 4096, 256),
            WholePicture(wholeSide, wholeSide)};
}

inline void WriteLargePicture(const std::filesystem::path& path, const LargePicture& picture) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.start.data()), static_cast<std::streamsize>(picture.start.size()));
    std::filesystem::resize_file(path, picture.fileSize);
}
