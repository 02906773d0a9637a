// Builds BMP files byte by byte for the imaging tests: both headers in little-endian
// order, the optional masks and palette, and the pixel data exactly as given.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct BitmapLayout {
    std::uint32_t headerBytes = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    // Red, green, blue and optionally alpha: inside the header from 52 bytes on, else
    // just after a 40-byte header.
    std::vector<std::uint32_t> masks = {};
    // 0xRRGGBB entries, stored blue, green, red (and a zero byte unless the header is
    // the 12-byte one).
    std::vector<std::uint32_t> palette = {};
    // Stored as they are, first row first.
    Bytes pixels = {};
    // Where the pixels start; by default right after the palette.
    std::optional<std::uint32_t> pixelOffset = {};
};

inline void PutLittle(Bytes& out, std::uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline Bytes BuildBitmap(const BitmapLayout& layout) {
    Bytes header;
    PutLittle(header, layout.headerBytes, 4);
    if (layout.headerBytes == 12) {
        PutLittle(header, static_cast<std::uint32_t>(layout.width), 2);
        PutLittle(header, static_cast<std::uint32_t>(layout.height), 2);
        PutLittle(header, layout.planes, 2);
        PutLittle(header, layout.bitCount, 2);
    } else {
        PutLittle(header, static_cast<std::uint32_t>(layout.width), 4);
        PutLittle(header, static_cast<std::uint32_t>(layout.height), 4);
        PutLittle(header, layout.planes, 2);
        PutLittle(header, layout.bitCount, 2);
        PutLittle(header, layout.compression, 4);
        PutLittle(header, static_cast<std::uint32_t>(layout.pixels.size()), 4);
        PutLittle(header, 2835, 4);
        PutLittle(header, 2835, 4);
        PutLittle(header, layout.coloursUsed, 4);
        PutLittle(header, 0, 4);
        const bool masksInHeader = layout.headerBytes > 40;
        if (masksInHeader) {
            for (std::uint32_t mask : layout.masks) PutLittle(header, mask, 4);
        }
        while (header.size() < layout.headerBytes) header.push_back(0);
        if (!masksInHeader) {
            for (std::uint32_t mask : layout.masks) PutLittle(header, mask, 4);
        }
    }
    for (std::uint32_t entry : layout.palette) PutLittle(header, entry, layout.headerBytes == 12 ? 3 : 4);

    const std::uint32_t offset = layout.pixelOffset.value_or(static_cast<std::uint32_t>(14 + header.size()));
    Bytes file = {'B', 'M'};
    PutLittle(file, static_cast<std::uint32_t>(14 + header.size() + layout.pixels.size()), 4);
    PutLittle(file, 0, 4);
    PutLittle(file, offset, 4);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), layout.pixels.begin(), layout.pixels.end());
    return file;
}

// Rows of pixel bytes, each padded with zeros to a multiple of four bytes.
inline Bytes PaddedRows(std::initializer_list<Bytes> rows) {
    Bytes out;
    for (const Bytes& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    return out;
}
