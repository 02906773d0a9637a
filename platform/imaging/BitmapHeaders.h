// The BMP file's headers: the file header, the info header in each of its versions,
// the channel masks and the palette's place, read with explicit byte order and every
// field the decode depends on checked before any pixel memory is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/D3D8Types.h"
#include "platform/imaging/BitmapRefusal.h"

// The file header, which every BMP file opens with.
inline constexpr std::size_t FileHeaderBytes = 14;
// The fifth version of the info header, the largest header there is.
inline constexpr std::uint32_t LargestHeaderBytes = 124;

inline constexpr std::uint32_t CompressionNone = 0;
inline constexpr std::uint32_t CompressionRle8 = 1;
inline constexpr std::uint32_t CompressionRle4 = 2;
inline constexpr std::uint32_t CompressionBitFields = 3;

// What the header check learns about a file that passes it.
struct BitmapHeader {
    UINT width = 0;
    UINT height = 0;
    bool topDown = false;
    UINT bitCount = 0;
    std::uint32_t compression = CompressionNone;
    // Palette entries the file holds (palettised files only); every index must be below.
    UINT paletteEntries = 0;
    // Where the palette begins (just after the info header) and the size of one entry.
    std::size_t paletteOffset = 0;
    std::size_t paletteEntryBytes = 0;
    std::size_t pixelOffset = 0;
    // The pixel data's size as the info header states it; 0 where it leaves it out.
    std::uint32_t pixelDataBytes = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
};

// Reads and checks both headers, the masks and the palette's place from the first
// `available` bytes of a file of fileSize bytes. Pixel data is checked separately.
// Gives None when the file passes, or the refusal it meets.
BitmapRefusal ReadBitmapHeader(const BYTE* file, std::size_t available, std::uint64_t fileSize, BitmapHeader& header);

// The palette's entries as texels: blue, green, red (and, in all but the 12-byte header,
// a reserved byte) in file order. `file` holds the file from its start to the palette's end.
std::vector<std::uint32_t> PaletteTexels(const BYTE* file, const BitmapHeader& header);

// The pixel format the file stores: D3DFMT_P8 for a palette, D3DFMT_UNKNOWN for a
// bit-field layout that no format matches.
D3DFORMAT FileFormat(const BitmapHeader& header);

// The bytes of one uncompressed row, padded to a multiple of four.
std::uint64_t PlainRowBytes(const BitmapHeader& header);

bool IsRunLength(const BitmapHeader& header);

// Where the pixel data ends in a file of fileSize bytes, by what the header says: the
// rows for an uncompressed file, the stream's stated size for a run-length one (or the
// rest of the file when the header leaves the size out). Never past the file's end.
std::uint64_t PixelDataEnd(const BitmapHeader& header, std::uint64_t fileSize);
