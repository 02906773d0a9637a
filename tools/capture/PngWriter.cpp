// PNG output over libpng. libpng reports errors by long jump; everything that needs
// cleaning up is plain data or owned outside the jump's reach.
#include "tools/capture/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

namespace {

constexpr int LargestSide = 16384;

// libpng's own handlers print on standard error; these keep the error's text for the
// writer's one line instead, and drop warnings. A failed write keeps its own reason.
struct EncodeError {
    char text[128];
    OutputFile* file;
    std::string* writeFailure;
};

[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
    EncodeError* kept = static_cast<EncodeError*>(png_get_error_ptr(png));
    std::snprintf(kept->text, sizeof kept->text, "%s", message);
    png_longjmp(png, 1);
}

void DropWarning(png_structp, png_const_charp) {}

// libpng's bytes go through the file's own writes, which give way to an end signal.
void WriteBytes(png_structp png, png_bytep bytes, png_size_t size) {
    EncodeError* kept = static_cast<EncodeError*>(png_get_error_ptr(png));
    if (!kept->file->Write(bytes, size, kept->writeFailure)) png_error(png, "the write failed");
}

// The file is flushed once, when it is finished.
void FlushNothing(png_structp) {}

// Writes the rows to an open file. Kept free of objects with destructors, since libpng
// leaves it by long jump on an error.
bool EncodeRows(int width, int height, int colourType, const png_bytep* rows, EncodeError* pError) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, pError, KeepError, DropWarning);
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
    png_set_write_fn(png, nullptr, WriteBytes, FlushNothing);
    // The capture is read back by tests and tools, not kept small: the fastest
    // compression level spends a fraction of the default's time for a somewhat larger
    // file, and the pixels are the same.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePng(OutputFile& file, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
               std::string* pError) {
    const int channels = layout == PngLayout::Rgb ? 3 : 4;
    if (width <= 0 || height <= 0 || width > LargestSide || height > LargestSide ||
        bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
        *pError = file.Name() + ": the picture's size does not match its pixels";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        rows[static_cast<std::size_t>(row)] =
            const_cast<png_bytep>(bytes.data() + static_cast<std::size_t>(row) * width * channels);
    }
    // A failed write gives its own reason; libpng's text says less ("the write failed").
    std::string writeFailure;
    EncodeError encodeError{"out of memory", &file, &writeFailure};
    const bool encoded = EncodeRows(width, height, layout == PngLayout::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                                    rows.data(), &encodeError);
    if (!encoded) {
        *pError = !writeFailure.empty() ? writeFailure
                                        : file.Name() + ": the picture could not be encoded (" + encodeError.text + ")";
        return false;
    }
    return file.Finish(pError);
}

bool WritePng(const std::string& path, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
              std::string* pError) {
    const std::unique_ptr<OutputFile> file = OutputFile::Create(path, pError);
    return file != nullptr && EncodePng(*file, width, height, layout, bytes, pError) && file->Commit(pError);
}
