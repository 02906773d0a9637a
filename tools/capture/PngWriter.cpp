// PNG output over libpng. libpng reports errors by long jump; everything that needs
// cleaning up is plain data or owned outside the jump's reach.
#include "tools/capture/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int LargestSide = 16384;

// Writes the rows to an open file. Kept free of objects with destructors, since libpng
// leaves it by long jump on an error.
bool EncodeRows(std::FILE* file, int width, int height, int colourType, const png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
              std::string* pError) {
    const int channels = layout == PngLayout::Rgb ? 3 : 4;
    if (width <= 0 || height <= 0 || width > LargestSide || height > LargestSide ||
        bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
        *pError = path + ": the picture's size does not match its pixels";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        rows[static_cast<std::size_t>(row)] =
            const_cast<png_bytep>(bytes.data() + static_cast<std::size_t>(row) * width * channels);
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *pError = path + ": " + std::strerror(errno);
        return false;
    }
    const bool encoded = EncodeRows(file, width, height,
                                    layout == PngLayout::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, rows.data());
    // Closing flushes; a full disk shows up only here.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        *pError = path + ": the file could not be written";
        std::remove(path.c_str());
        return false;
    }
    return true;
}
