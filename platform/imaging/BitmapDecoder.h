// Decoding BMP files into A8R8G8B8 images. Every header field the decode depends on is
// checked, with explicit byte order, before any pixel memory is allocated; the pixels are
// then checked and decoded in one pass, each row handed on as soon as it is whole, so
// that a file is never held whole in memory. Accepted: 1-, 2-, 4- and 8-bit palettised
// (uncompressed, RLE4, RLE8), 16-bit (5-5-5, or bit fields such as 5-6-5), 24-bit and
// 32-bit (plain or bit fields), rows stored bottom-up or top-down.
#pragma once

#include <cstddef>
#include <string>

#include "gfx/D3D8Types.h"
#include "platform/imaging/Image.h"

// The size and pixel format of the image as the file stores it. Palettised files
// report D3DFMT_P8; bit-field layouts with no matching format report D3DFMT_UNKNOWN.
struct BitmapFacts {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// No file larger than this is read: the largest image allowed, uncompressed at 32 bits,
// plus room for headers, a palette and a gap before the pixels.
inline constexpr std::uint64_t MaxBitmapFileBytes = MaxImageBytes + (std::uint64_t{1} << 20);

// Decodes the BMP held in bytes[0, size) into sink: sink.BeginRows with the picture's
// size, then every row in the order the file stores them (bottom to top, or top to
// bottom). Texels without alpha in the file (palettised, 16-bit without an alpha mask,
// 24-bit, plain 32-bit whose fourth byte is reserved) get alpha 0xFF. On success facts
// are replaced; on failure they are left as they were, and what sink got so far is no
// picture. Bad or refused data gives D3DXERR_INVALIDDATA and, when pCause is not null,
// the reason in a few words ("not a BMP picture", "truncated", "image larger than 16384
// × 16384"); no memory gives E_OUTOFMEMORY.
HRESULT DecodeBitmap(const void* bytes, std::size_t size, ImageRowSink& sink, BitmapFacts& facts,
                     std::string* pCause = nullptr);

// Reads the regular file at path and decodes it into sink as above. The file is opened
// once, without blocking, and checked as opened; its headers are read and checked first,
// then the pixels a piece at a time, only as far as the header says they reach, never
// further than the file holds (nor a file larger than MaxBitmapFileBytes). A run-length
// stream longer than the size its header states is refused ("pixel data longer than its
// stated size"). A missing file, a directory, a FIFO or anything else that is not a
// readable regular file gives D3DXERR_INVALIDDATA, with the reason ("no such file",
// "permission denied", "a directory") in *pCause.
HRESULT DecodeBitmapFile(const char* path, ImageRowSink& sink, BitmapFacts& facts, std::string* pCause = nullptr);

// The two above into a whole image, replaced on success and left as it was on failure.
HRESULT DecodeBitmap(const void* bytes, std::size_t size, Image& image, BitmapFacts& facts,
                     std::string* pCause = nullptr);
HRESULT DecodeBitmapFile(const char* path, Image& image, BitmapFacts& facts, std::string* pCause = nullptr);
