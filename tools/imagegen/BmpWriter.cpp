// BMP encoding: file header, 40-byte information header, optional palette, pixel rows.
#include "tools/imagegen/BmpWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// Builds whole BMP files in memory from grey or colour pictures, and writes byte vectors to files
// or compares them with files. Both encoders check the picture's size, let BeginBmp lay down the
// headers, then append the rows from the last to the first. BeginBmp states the file's size before
// a pixel exists, so an encoder must append exactly the palette and row bytes counted there.
constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t GreyPaletteEntries = 256;
// Pixels per metre for 96 dots per inch; readers ignore it but it should be plausible.
constexpr std::int32_t PixelsPerMetre = 3780;
// Keeps the header fields far inside 32 bits.
constexpr int LargestSide = 16384;

// Low byte first, as BMP wants it, whatever the machine's own order: 0x1234 goes out as 34 12.
void PutUint16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

// The count must match exactly, since the encoders index rows and columns without further checks.
// At the largest side a 24-bit picture takes 16384 x 3 x 16384 = 805306368 bytes, which still fits
// the 32-bit sums in BeginBmp.
bool SizeIsSound(int width, int height, std::size_t pixelCount) {
    return width > 0 && height > 0 && width <= LargestSide && height <= LargestSide &&
           pixelCount == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Each stored row is padded with zero bytes to a multiple of four bytes.
std::uint32_t PaddedRowBytes(int width, int bytesPerPixel) {
    // Adding 3 and clearing the two lowest bits rounds up: 5 colour pixels are 15 bytes, 18 after
    // the addition, 16 stored; a row of 16 stays 16.
    return (static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bytesPerPixel) + 3u) & ~3u;
}

std::vector<std::uint8_t> BeginBmp(int width, int height, std::uint16_t bitsPerPixel, std::uint32_t paletteEntries) {
    const std::uint32_t rowBytes = PaddedRowBytes(width, bitsPerPixel / 8);
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    // Pixels start at 14 + 40 + 256 x 4 = 1078 in a grey file and at 54 in a colour one.
    const std::uint32_t pixelOffset = FileHeaderSize + InfoHeaderSize + paletteEntries * 4u;

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutUint32(out, pixelOffset + pixelBytes);
    PutUint32(out, 0);
    PutUint32(out, pixelOffset);

    PutUint32(out, InfoHeaderSize);
    PutUint32(out, static_cast<std::uint32_t>(width));
    // A positive height stores the rows bottom-up.
    PutUint32(out, static_cast<std::uint32_t>(height));
    // The format knows one colour plane only; the zero after the bit depth means uncompressed
    // rows.
    PutUint16(out, 1);
    PutUint16(out, bitsPerPixel);
    PutUint32(out, 0);
    PutUint32(out, pixelBytes);
    PutUint32(out, static_cast<std::uint32_t>(PixelsPerMetre));
    PutUint32(out, static_cast<std::uint32_t>(PixelsPerMetre));
    PutUint32(out, paletteEntries);
    PutUint32(out, 0);
    return out;
}

// `written` is the row's pixel bytes so far; a row that already fills its length gets nothing.
void PadRow(std::vector<std::uint8_t>& out, std::uint32_t written, std::uint32_t rowBytes) {
    for (; written < rowBytes; ++written) out.push_back(0);
}

}  // namespace

// A picture of unsound size gives an empty vector, which callers must tell from a file.
std::vector<std::uint8_t> EncodeGreyBmp(const GreyPicture& picture) {
    if (!SizeIsSound(picture.width, picture.height, picture.levels.size())) return {};
    std::vector<std::uint8_t> out = BeginBmp(picture.width, picture.height, 8, GreyPaletteEntries);
    // Entry n is grey n, so the levels can be stored unchanged as palette indices. The fourth byte
    // of an entry is reserved.
    for (std::uint32_t level = 0; level < GreyPaletteEntries; ++level) {
        const auto grey = static_cast<std::uint8_t>(level);
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    const std::uint32_t rowBytes = PaddedRowBytes(picture.width, 1);
    for (int row = picture.height - 1; row >= 0; --row) {
        const auto first = picture.levels.begin() + static_cast<std::ptrdiff_t>(row) * picture.width;
        out.insert(out.end(), first, first + picture.width);
        PadRow(out, static_cast<std::uint32_t>(picture.width), rowBytes);
    }
    return out;
}

std::vector<std::uint8_t> EncodeColourBmp(const ColourPicture& picture) {
    if (!SizeIsSound(picture.width, picture.height, picture.pixels.size())) return {};
    std::vector<std::uint8_t> out = BeginBmp(picture.width, picture.height, 24, 0);
    const std::uint32_t rowBytes = PaddedRowBytes(picture.width, 3);
    for (int row = picture.height - 1; row >= 0; --row) {
        for (int column = 0; column < picture.width; ++column) {
            const RgbPixel& pixel = picture.pixels[static_cast<std::size_t>(row) * picture.width + column];
            // BMP stores a 24-bit pixel as blue, green, red.
            out.insert(out.end(), {pixel.blue, pixel.green, pixel.red});
        }
        PadRow(out, static_cast<std::uint32_t>(picture.width) * 3u, rowBytes);
    }
    return out;
}

// A file that cannot be opened counts as different.
bool FileHoldsBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // One byte past the expected size tells a longer file from an equal one.
    std::vector<char> held(bytes.size() + 1);
    file.read(held.data(), static_cast<std::streamsize>(held.size()));
    const auto count = static_cast<std::size_t>(file.gcount());
    // Reading an equal file hits its end one byte early and sets the fail bit, so only bad() means
    // an error here. The count is compared before the bytes.
    return !file.bad() && count == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin(),
                                                              [](std::uint8_t expected, char read) {
                                                                  // Plain char may be signed: a byte of 255 can read
                                                                  // as -1 and would not equal 255 without the cast.
                                                                  return expected == static_cast<std::uint8_t>(read);
                                                              });
}

// Opening empties an existing file, so a failure after that can leave it cut short.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* pError) {
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // The deleter closes the file on an early return; the last step releases it first, so that it
    // is closed once and the result can be checked.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        *pError = path + ": " + std::strerror(errno);
        return false;
    }
    // An empty vector may hold no storage at all, which fwrite must not be given.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        *pError = path + ": " + std::strerror(errno);
        return false;
    }
    // Closing flushes; a full disk shows up only here.
    if (std::fclose(file.release()) != 0) {
        *pError = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
