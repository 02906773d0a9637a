// A BMP file's pixel rows, decoded as they are read: uncompressed rows of palette
// indices or packed channels, and run-length streams of palette indices. Each row goes
// to its receiver in A8R8G8B8 as soon as it is whole.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/BitmapHeaders.h"
#include "platform/imaging/BitmapRefusal.h"
#include "platform/imaging/BitmapStream.h"
#include "platform/imaging/Image.h"

// The one row being decoded, handed to the sink when whole. Without an alpha mask the
// file has no alpha, whatever its fourth bytes hold, so its texels go out opaque.
class RowOutput {
public:
    RowOutput(const BitmapHeader& header, ImageRowSink& sink)
        : texels_(header.width), opaque_(header.alphaMask == 0), sink_(sink) {}

    std::uint32_t* Texels() { return texels_.data(); }
    void Send(UINT y) {
        if (opaque_) {
            for (std::uint32_t& texel : texels_) texel |= 0xFF000000u;
        }
        sink_.TakeRow(y, texels_.data());
    }

private:
    std::vector<std::uint32_t> texels_;
    bool opaque_;
    ImageRowSink& sink_;
};

// The pixels of a file whose headers passed, from the stream standing where they begin,
// into sink, every palette index checked against palette (empty for a file without one).
// None when they pass, else the refusal they meet; a stream that fails gives its own.
// Uncompressed rows, in the order stored: all present.
BitmapRefusal DecodePlainRows(BitmapStream& stream, const BitmapHeader& header,
                              const std::vector<std::uint32_t>& palette, ImageRowSink& sink);
// A run-length stream: every texel it sets inside the image, closed with the end-of-bitmap
// code before its data ends.
BitmapRefusal DecodeRunLengthRows(BitmapStream& stream, const BitmapHeader& header,
                                  const std::vector<std::uint32_t>& palette, ImageRowSink& sink);
