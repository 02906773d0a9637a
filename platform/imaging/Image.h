// An image held in memory by the texture tool: rows top to bottom, each texel one
// A8R8G8B8 word (alpha in the top byte, blue in the bottom), and the limits on its size.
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
