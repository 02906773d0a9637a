// An image held in memory by the texture tool: rows top to bottom, each texel one
// A8R8G8B8 word (alpha in the top byte, blue in the bottom), the limits on its size, and
// the receiver of an image handed over row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/D3D8Types.h"

struct Image {
    UINT width = 0;
    UINT height = 0;
    // width * height words, row by row from the top.
    std::vector<std::uint32_t> texels;

    std::uint32_t& At(UINT x, UINT y) { return texels[std::size_t{y} * width + x]; }
    std::uint32_t At(UINT x, UINT y) const { return texels[std::size_t{y} * width + x]; }
};

// No side of a decoded or resized image may exceed this many texels...
inline constexpr UINT MaxImageSide = 16384;
// ...nor may its texels take more than this many bytes. Both are checked before any
// image memory is allocated.
inline constexpr std::uint64_t MaxImageBytes = std::uint64_t{256} << 20;

// Whether a width x height image of A8R8G8B8 texels keeps within the limits above.
constexpr bool ImageSizeAllowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide &&
           width * height * 4 <= MaxImageBytes;
}

// Receives an image one row at a time, so that a whole picture need never be held: first
// its size, then every row exactly once, in the order its source stores them (top to
// bottom or bottom to top, each row next to the one before).
class ImageRowSink {
public:
    // Before any row. May throw std::bad_alloc.
    virtual void BeginRows(UINT width, UINT height) = 0;
    // Row y (0 the top): width A8R8G8B8 texels, valid only during the call.
    virtual void TakeRow(UINT y, const std::uint32_t* texels) = 0;

protected:
    ~ImageRowSink() = default;
};
