// Encodes pictures as uncompressed BMP files: 8-bit palettised grey and 24-bit colour,
// bottom-up rows padded to four bytes, every field written little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One byte per pixel, row 0 the top row.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> levels;
};

struct RgbPixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// One RgbPixel per pixel, row 0 the top row.
struct ColourPicture {
    int width = 0;
    int height = 0;
    std::vector<RgbPixel> pixels;
};

// The BMP bytes of the picture, with a 256-entry grey palette (entry i = i, i, i).
// Empty when the picture's size and its pixel count disagree or a side is not positive.
std::vector<std::uint8_t> EncodeGreyBmp(const GreyPicture& picture);
// The BMP bytes of the picture, 24 bits a pixel. Empty on the same faults as above.
std::vector<std::uint8_t> EncodeColourBmp(const ColourPicture& picture);

// True when the file holds exactly these bytes; false when it holds others or cannot be
// read.
bool FileHoldsBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes the bytes to the file, replacing it. False, with the reason in *pError, when
// the file cannot be written completely.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* pError);
