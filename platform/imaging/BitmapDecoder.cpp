// BMP decoding: the header check, the walk over the pixel data that keeps palette
// indices and run-length streams inside the image, and the hand-over to SDL's reader.
#include "platform/imaging/BitmapDecoder.h"

#include <SDL.h>

#include <bit>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "gfx/ResultCodes.h"

namespace {

constexpr std::size_t FileHeaderBytes = 14;
// The info header's own size tells its version; these are the ones SDL reads.
constexpr std::uint32_t CoreHeaderBytes = 12;
constexpr std::uint32_t InfoHeaderBytes = 40;
// The second OS/2 header gives compression codes 3 and 4 other meanings.
constexpr std::uint32_t Os2HeaderBytes = 64;
// From this version on the info header holds an alpha mask.
constexpr std::uint32_t AlphaMaskHeaderBytes = 56;

constexpr std::uint32_t CompressionNone = 0;
constexpr std::uint32_t CompressionRle8 = 1;
constexpr std::uint32_t CompressionRle4 = 2;
constexpr std::uint32_t CompressionBitFields = 3;

// The three channel masks lie 40 bytes into the info header: inside it from the
// second version on, or in the twelve bytes just after a first-version header.
constexpr std::size_t MaskOffsetInHeader = 40;
constexpr std::size_t MaskTableBytes = 12;

std::uint16_t ReadLittle16(const BYTE* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t ReadLittle32(const BYTE* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// What the header check learns about a file that passes it.
struct BitmapLayout {
    UINT width = 0;
    UINT height = 0;
    bool topDown = false;
    UINT bitCount = 0;
    std::uint32_t compression = CompressionNone;
    // Palette entries the file holds (palettised files only); every index must be below.
    UINT paletteEntries = 0;
    std::size_t pixelOffset = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
};

bool MaskIsContiguous(std::uint32_t mask) {
    if (mask == 0) return true;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

bool MasksAreSound(const BitmapLayout& layout) {
    const std::uint32_t red = layout.redMask, green = layout.greenMask, blue = layout.blueMask;
    const std::uint32_t alpha = layout.alphaMask;
    if (red == 0 || green == 0 || blue == 0) return false;
    if (!MaskIsContiguous(red) || !MaskIsContiguous(green) || !MaskIsContiguous(blue) || !MaskIsContiguous(alpha)) {
        return false;
    }
    if ((red & green) != 0 || (red & blue) != 0 || (green & blue) != 0 || (alpha & (red | green | blue)) != 0) {
        return false;
    }
    return layout.bitCount == 32 || ((red | green | blue | alpha) >> 16) == 0;
}

D3DFORMAT FileFormat(const BitmapLayout& layout) {
    const auto masksAre = [&layout](std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
        return layout.redMask == red && layout.greenMask == green && layout.blueMask == blue &&
               layout.alphaMask == alpha;
    };
    switch (layout.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
            return D3DFMT_P8;
        case 16:
            if (masksAre(0x7C00, 0x03E0, 0x001F, 0)) return D3DFMT_X1R5G5B5;
            if (masksAre(0x7C00, 0x03E0, 0x001F, 0x8000)) return D3DFMT_A1R5G5B5;
            if (masksAre(0xF800, 0x07E0, 0x001F, 0)) return D3DFMT_R5G6B5;
            if (masksAre(0x0F00, 0x00F0, 0x000F, 0xF000)) return D3DFMT_A4R4G4B4;
            return D3DFMT_UNKNOWN;
        case 24:
            return D3DFMT_R8G8B8;
        default:
            if (masksAre(0xFF0000, 0xFF00, 0xFF, 0)) return D3DFMT_X8R8G8B8;
            if (masksAre(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) return D3DFMT_A8R8G8B8;
            return D3DFMT_UNKNOWN;
    }
}

// Reads and checks both headers, the masks and the palette's place. Pixel data is
// checked separately.
bool ReadLayout(const BYTE* file, std::size_t size, BitmapLayout& layout) {
    if (size < FileHeaderBytes + 4 || file[0] != 'B' || file[1] != 'M') return false;
    const std::uint32_t pixelOffset = ReadLittle32(file + 10);
    const std::uint32_t headerBytes = ReadLittle32(file + FileHeaderBytes);
    switch (headerBytes) {
        case CoreHeaderBytes:
        case InfoHeaderBytes:
        case 52:
        case AlphaMaskHeaderBytes:
        case Os2HeaderBytes:
        case 108:
        case 124:
            break;
        default:
            return false;
    }
    if (size < FileHeaderBytes + headerBytes) return false;
    const BYTE* info = file + FileHeaderBytes;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t coloursUsed = 0;
    if (headerBytes == CoreHeaderBytes) {
        width = ReadLittle16(info + 4);
        height = ReadLittle16(info + 6);
        planes = ReadLittle16(info + 8);
        layout.bitCount = ReadLittle16(info + 10);
        layout.compression = CompressionNone;
    } else {
        width = static_cast<std::int32_t>(ReadLittle32(info + 4));
        height = static_cast<std::int32_t>(ReadLittle32(info + 8));
        planes = ReadLittle16(info + 12);
        layout.bitCount = ReadLittle16(info + 14);
        layout.compression = ReadLittle32(info + 16);
        coloursUsed = ReadLittle32(info + 32);
    }
    if (planes != 1) return false;
    layout.topDown = height < 0;
    if (layout.topDown) height = -height;
    if (width <= 0 || height == 0 || !ImageSizeAllowed(width, height)) return false;
    layout.width = static_cast<UINT>(width);
    layout.height = static_cast<UINT>(height);

    const bool palettised = layout.bitCount <= 8;
    switch (layout.compression) {
        case CompressionNone:
            if (layout.bitCount != 1 && layout.bitCount != 2 && layout.bitCount != 4 && layout.bitCount != 8 &&
                layout.bitCount != 16 && layout.bitCount != 24 && layout.bitCount != 32) {
                return false;
            }
            break;
        // Run-length streams are always stored bottom-up.
        case CompressionRle8:
            if (layout.bitCount != 8 || layout.topDown) return false;
            break;
        case CompressionRle4:
            if (layout.bitCount != 4 || layout.topDown) return false;
            break;
        case CompressionBitFields:
            if ((layout.bitCount != 16 && layout.bitCount != 32) || headerBytes == Os2HeaderBytes) return false;
            break;
        default:
            return false;
    }

    std::size_t tableEnd = FileHeaderBytes + headerBytes;
    if (layout.compression == CompressionBitFields) {
        if (headerBytes == InfoHeaderBytes) {
            if (size < tableEnd + MaskTableBytes) return false;
            tableEnd += MaskTableBytes;
        }
        const BYTE* masks = info + MaskOffsetInHeader;
        layout.redMask = ReadLittle32(masks);
        layout.greenMask = ReadLittle32(masks + 4);
        layout.blueMask = ReadLittle32(masks + 8);
        layout.alphaMask = headerBytes >= AlphaMaskHeaderBytes ? ReadLittle32(masks + 12) : 0;
        if (!MasksAreSound(layout)) return false;
    } else if (layout.bitCount == 16) {
        layout.redMask = 0x7C00;
        layout.greenMask = 0x03E0;
        layout.blueMask = 0x001F;
    } else if (!palettised) {
        layout.redMask = 0xFF0000;
        layout.greenMask = 0xFF00;
        layout.blueMask = 0xFF;
    }

    if (palettised) {
        const UINT mostEntries = 1u << layout.bitCount;
        layout.paletteEntries = coloursUsed == 0 ? mostEntries : coloursUsed;
        if (layout.paletteEntries > mostEntries) return false;
        tableEnd += std::size_t{layout.paletteEntries} * (headerBytes == CoreHeaderBytes ? 3 : 4);
    }
    // The palette must be whole and end where the pixels begin, or before.
    if (pixelOffset < tableEnd || pixelOffset > size) return false;
    layout.pixelOffset = pixelOffset;
    return true;
}

// Uncompressed rows: all present, and every palette index inside the palette.
bool PlainPixelsAreSound(const BYTE* file, std::size_t size, const BitmapLayout& layout) {
    const std::uint64_t rowBytes = (std::uint64_t{layout.width} * layout.bitCount + 31) / 32 * 4;
    if (rowBytes * layout.height > size - layout.pixelOffset) return false;
    if (layout.bitCount > 8 || layout.paletteEntries == 1u << layout.bitCount) return true;

    const UINT bits = layout.bitCount;
    const UINT indexMask = (1u << bits) - 1;
    for (UINT y = 0; y < layout.height; ++y) {
        const BYTE* row = file + layout.pixelOffset + y * rowBytes;
        for (UINT x = 0; x < layout.width; ++x) {
            const UINT bitPosition = x * bits;
            const UINT index = (row[bitPosition / 8] >> (8 - bits - bitPosition % 8)) & indexMask;
            if (index >= layout.paletteEntries) return false;
        }
    }
    return true;
}

// A run-length stream: every texel it sets lies inside the image, every index inside
// the palette, and it closes with the end-of-bitmap code before the file ends. Rows
// count up from the bottom of the image.
bool RunLengthPixelsAreSound(const BYTE* file, std::size_t size, const BitmapLayout& layout) {
    const bool fourBit = layout.compression == CompressionRle4;
    const std::uint64_t width = layout.width;
    const std::uint64_t height = layout.height;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::size_t at = layout.pixelOffset;
    const auto indexIsSound = [&layout](UINT index) { return index < layout.paletteEntries; };
    const auto runFits = [&](std::uint64_t count) { return y < height && x + count <= width; };

    while (size - at >= 2) {
        const UINT count = file[at];
        const UINT value = file[at + 1];
        at += 2;
        if (count > 0) {
            // A run repeats one index, or alternates two (high nibble first) in four-bit streams.
            if (!runFits(count)) return false;
            if (fourBit) {
                if (!indexIsSound(value >> 4) || (count > 1 && !indexIsSound(value & 0x0F))) return false;
            } else if (!indexIsSound(value)) {
                return false;
            }
            x += count;
            continue;
        }
        switch (value) {
            case 0:  // end of row
                x = 0;
                ++y;
                if (y > height) return false;
                break;
            case 1:  // end of bitmap
                return true;
            case 2:  // move right and up
                if (size - at < 2) return false;
                x += file[at];
                y += file[at + 1];
                at += 2;
                if (x > width || y > height) return false;
                break;
            default: {
                // Literal indices, padded to an even number of bytes.
                const std::size_t dataBytes = fourBit ? (value + 1) / 2 : value;
                const std::size_t paddedBytes = (dataBytes + 1) / 2 * 2;
                if (size - at < paddedBytes || !runFits(value)) return false;
                for (UINT i = 0; i < value; ++i) {
                    const BYTE packed = file[at + (fourBit ? i / 2 : i)];
                    const UINT index = fourBit ? (i % 2 == 0 ? packed >> 4 : packed & 0x0F) : packed;
                    if (!indexIsSound(index)) return false;
                }
                x += value;
                at += paddedBytes;
                break;
            }
        }
    }
    return false;
}

struct SurfaceRelease {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceRelease>;

// SDL's fast blit from 5-6-5 leaves full green at 0xFC; its per-pixel read expands each
// channel over the whole byte range, so full intensity stays full.
void ExpandSixteenBit(const SDL_Surface& loaded, Image& decoded) {
    for (UINT y = 0; y < decoded.height; ++y) {
        const auto* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(loaded.pixels) +
                                                          static_cast<std::size_t>(y) * loaded.pitch);
        for (UINT x = 0; x < decoded.width; ++x) {
            Uint8 red = 0, green = 0, blue = 0, alpha = 0;
            SDL_GetRGBA(row[x], loaded.format, &red, &green, &blue, &alpha);
            decoded.At(x, y) = std::uint32_t{alpha} << 24 | std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
        }
    }
}

HRESULT ConvertWithBlit(SDL_Surface& loaded, Image& decoded) {
    const int width = static_cast<int>(decoded.width);
    const SurfaceHandle target(SDL_CreateRGBSurfaceWithFormatFrom(
        decoded.texels.data(), width, static_cast<int>(decoded.height), 32, width * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!target) return E_OUTOFMEMORY;
    // A straight copy: a file with alpha must not be blended over the blank target.
    if (SDL_SetSurfaceBlendMode(&loaded, SDL_BLENDMODE_NONE) != 0) return D3DXERR_INVALIDDATA;
    if (SDL_BlitSurface(&loaded, nullptr, target.get(), nullptr) != 0) return D3DXERR_INVALIDDATA;
    return D3D_OK;
}

// Lets SDL decode a file that passed the checks, and converts its pixels to A8R8G8B8.
HRESULT DecodeWithSdl(const BYTE* file, std::size_t size, const BitmapLayout& layout, Image& decoded) {
    SDL_RWops* stream = SDL_RWFromConstMem(file, static_cast<int>(size));
    if (stream == nullptr) return E_OUTOFMEMORY;
    const SurfaceHandle loaded(SDL_LoadBMP_RW(stream, 1));
    if (!loaded) return D3DXERR_INVALIDDATA;
    if (loaded->w != static_cast<int>(layout.width) || loaded->h != static_cast<int>(layout.height)) {
        return D3DXERR_INVALIDDATA;
    }

    decoded.width = layout.width;
    decoded.height = layout.height;
    decoded.texels.resize(std::size_t{layout.width} * layout.height);
    if (loaded->format->BytesPerPixel == 2) {
        ExpandSixteenBit(*loaded, decoded);
    } else {
        const HRESULT converted = ConvertWithBlit(*loaded, decoded);
        if (FAILED(converted)) return converted;
    }

    // Without an alpha mask the file has no alpha, whatever its fourth bytes hold.
    if (layout.alphaMask == 0) {
        for (std::uint32_t& texel : decoded.texels) texel |= 0xFF000000u;
    }
    return D3D_OK;
}

}  // namespace

HRESULT DecodeBitmap(const void* bytes, std::size_t size, Image& image, BitmapFacts& facts) {
    if (bytes == nullptr || size > MaxBitmapFileBytes) return D3DXERR_INVALIDDATA;
    const BYTE* file = static_cast<const BYTE*>(bytes);
    BitmapLayout layout;
    if (!ReadLayout(file, size, layout)) return D3DXERR_INVALIDDATA;
    const bool runLength = layout.compression == CompressionRle8 || layout.compression == CompressionRle4;
    if (!(runLength ? RunLengthPixelsAreSound(file, size, layout) : PlainPixelsAreSound(file, size, layout))) {
        return D3DXERR_INVALIDDATA;
    }
    try {
        Image decoded;
        const HRESULT result = DecodeWithSdl(file, size, layout, decoded);
        if (FAILED(result)) return result;
        image = std::move(decoded);
        facts = BitmapFacts{layout.width, layout.height, FileFormat(layout)};
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT DecodeBitmapFile(const char* path, Image& image, BitmapFacts& facts) {
    if (path == nullptr) return D3DXERR_INVALIDDATA;
    try {
        // Only a regular file: a directory reads as nothing, and a pipe could block forever.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return D3DXERR_INVALIDDATA;

        SDL_RWops* file = SDL_RWFromFile(path, "rb");
        if (file == nullptr) return D3DXERR_INVALIDDATA;
        const Sint64 length = SDL_RWsize(file);
        if (length <= 0 || static_cast<std::uint64_t>(length) > MaxBitmapFileBytes) {
            SDL_RWclose(file);
            return D3DXERR_INVALIDDATA;
        }
        std::vector<BYTE> contents;
        try {
            contents.resize(static_cast<std::size_t>(length));
        } catch (...) {
            SDL_RWclose(file);
            throw;
        }
        std::size_t filled = 0;
        while (filled < contents.size()) {
            const std::size_t got = SDL_RWread(file, contents.data() + filled, 1, contents.size() - filled);
            if (got == 0) break;
            filled += got;
        }
        const bool closed = SDL_RWclose(file) == 0;
        if (filled != contents.size() || !closed) return D3DXERR_INVALIDDATA;
        return DecodeBitmap(contents.data(), contents.size(), image, facts);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
