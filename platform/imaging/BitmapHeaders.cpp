// Reading and checking a BMP file's headers: which versions and pixel formats are read,
// where the palette and the pixels lie, and what each refusal of a header means.
#include "platform/imaging/BitmapHeaders.h"

#include <algorithm>

#include "platform/imaging/Image.h"

namespace {

// The info header's own size tells its version; these are the versions read.
constexpr std::uint32_t CoreHeaderBytes = 12;
constexpr std::uint32_t InfoHeaderBytes = 40;
// The info header with its red, green and blue masks inside it, and no alpha mask.
constexpr std::uint32_t ColourMaskHeaderBytes = 52;
// The second OS/2 header gives compression codes 3 and 4 other meanings.
constexpr std::uint32_t Os2HeaderBytes = 64;
// From this version on the info header holds an alpha mask.
constexpr std::uint32_t AlphaMaskHeaderBytes = 56;
// The fourth version, with colour space and gamma after the masks.
constexpr std::uint32_t FourthVersionHeaderBytes = 108;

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

// The bit-field layouts read: the common 16- and 32-bit pixel formats, channels in any
// order, each with the texture format it is stored as (D3DFMT_UNKNOWN where none fits).
// Any other set of masks, sound or not, is refused.
struct MaskSet {
    UINT bitCount;
    std::uint32_t red, green, blue, alpha;
    D3DFORMAT format;
};
constexpr MaskSet KnownMaskSets[] = {
    {16, 0x7C00, 0x03E0, 0x001F, 0, D3DFMT_X1R5G5B5},
    {16, 0x001F, 0x03E0, 0x7C00, 0, D3DFMT_UNKNOWN},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0xF000, 0x0F00, 0x00F0, 0x000F, D3DFMT_UNKNOWN},
    {16, 0x000F, 0x00F0, 0x0F00, 0xF000, D3DFMT_UNKNOWN},
    {16, 0x00F0, 0x0F00, 0xF000, 0x000F, D3DFMT_UNKNOWN},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0xF800, 0x07C0, 0x003E, 0x0001, D3DFMT_UNKNOWN},
    {16, 0x001F, 0x03E0, 0x7C00, 0x8000, D3DFMT_UNKNOWN},
    {16, 0x003E, 0x07C0, 0xF800, 0x0001, D3DFMT_UNKNOWN},
    {16, 0xF800, 0x07E0, 0x001F, 0, D3DFMT_R5G6B5},
    {16, 0x001F, 0x07E0, 0xF800, 0, D3DFMT_UNKNOWN},
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0, D3DFMT_UNKNOWN},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, D3DFMT_UNKNOWN},
    {32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0, D3DFMT_UNKNOWN},
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, D3DFMT_UNKNOWN},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, D3DFMT_UNKNOWN},
    {32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, D3DFMT_UNKNOWN},
    {32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, D3DFMT_UNKNOWN},
};

// The known layout the file's masks make, or null.
const MaskSet* FindMaskSet(const BitmapHeader& header) {
    for (const MaskSet& known : KnownMaskSets) {
        if (known.bitCount == header.bitCount && known.red == header.redMask && known.green == header.greenMask &&
            known.blue == header.blueMask && known.alpha == header.alphaMask) {
            return &known;
        }
    }
    return nullptr;
}

// The info header's fields that the decode reads, in either layout: the 12-byte core
// header's 16-bit fields, or the 32-bit fields of every later version.
struct InfoFields {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t coloursUsed = 0;
};

// The file's signature and the info header's version, which tells its size: headerBytes
// gets it once both headers lie within the `available` bytes.
BitmapRefusal ReadHeaderVersion(const BYTE* file, std::size_t available, std::uint32_t& headerBytes) {
    if (available >= 2 && (file[0] != 'B' || file[1] != 'M')) return BitmapRefusal::NotBitmap;
    if (available < FileHeaderBytes + 4) return available < 2 ? BitmapRefusal::NotBitmap : BitmapRefusal::Truncated;
    headerBytes = ReadLittle32(file + FileHeaderBytes);
    switch (headerBytes) {
        case CoreHeaderBytes:
        case InfoHeaderBytes:
        case ColourMaskHeaderBytes:
        case AlphaMaskHeaderBytes:
        case Os2HeaderBytes:
        case FourthVersionHeaderBytes:
        case LargestHeaderBytes:
            break;
        default:
            return BitmapRefusal::UnsupportedHeader;
    }
    return available < FileHeaderBytes + headerBytes ? BitmapRefusal::Truncated : BitmapRefusal::None;
}

// Reads the fields; the bit count, compression and stated pixel data size go straight
// into the header.
InfoFields ReadInfoFields(const BYTE* info, std::uint32_t headerBytes, BitmapHeader& header) {
    InfoFields fields;
    if (headerBytes == CoreHeaderBytes) {
        fields.width = ReadLittle16(info + 4);
        fields.height = ReadLittle16(info + 6);
        fields.planes = ReadLittle16(info + 8);
        header.bitCount = ReadLittle16(info + 10);
        header.compression = CompressionNone;
    } else {
        fields.width = static_cast<std::int32_t>(ReadLittle32(info + 4));
        fields.height = static_cast<std::int32_t>(ReadLittle32(info + 8));
        fields.planes = ReadLittle16(info + 12);
        header.bitCount = ReadLittle16(info + 14);
        header.compression = ReadLittle32(info + 16);
        header.pixelDataBytes = ReadLittle32(info + 20);
        fields.coloursUsed = ReadLittle32(info + 32);
    }
    return fields;
}

// One plane, and sides that are neither empty nor above the texel limits; a negative
// height means rows stored top first.
BitmapRefusal CheckSides(const InfoFields& fields, BitmapHeader& header) {
    if (fields.planes != 1) return BitmapRefusal::DamagedHeader;
    header.topDown = fields.height < 0;
    const std::int64_t height = header.topDown ? -fields.height : fields.height;
    if (fields.width <= 0 || height == 0) return BitmapRefusal::DamagedHeader;
    if (fields.width > MaxImageSide || height > MaxImageSide) return BitmapRefusal::SidesTooLong;
    if (!ImageSizeAllowed(fields.width, height)) return BitmapRefusal::TooManyTexels;
    header.width = static_cast<UINT>(fields.width);
    header.height = static_cast<UINT>(height);
    return BitmapRefusal::None;
}

// The compressions read, each with the bit counts it comes in.
BitmapRefusal CheckPixelFormat(std::uint32_t headerBytes, const BitmapHeader& header) {
    switch (header.compression) {
        case CompressionNone:
            if (header.bitCount != 1 && header.bitCount != 2 && header.bitCount != 4 && header.bitCount != 8 &&
                header.bitCount != 16 && header.bitCount != 24 && header.bitCount != 32) {
                return BitmapRefusal::UnsupportedFormat;
            }
            return BitmapRefusal::None;
        // Run-length streams are always stored bottom-up.
        case CompressionRle8:
            if (header.bitCount != 8) return BitmapRefusal::UnsupportedFormat;
            return header.topDown ? BitmapRefusal::DamagedHeader : BitmapRefusal::None;
        case CompressionRle4:
            if (header.bitCount != 4) return BitmapRefusal::UnsupportedFormat;
            return header.topDown ? BitmapRefusal::DamagedHeader : BitmapRefusal::None;
        case CompressionBitFields:
            if ((header.bitCount != 16 && header.bitCount != 32) || headerBytes == Os2HeaderBytes) {
                return BitmapRefusal::UnsupportedFormat;
            }
            return BitmapRefusal::None;
        default:
            return BitmapRefusal::UnsupportedFormat;
    }
}

// The channel masks: the file's own for bit fields, which must make a known layout (the
// first version keeps them in a table after the header, which moves tableEnd), else the
// plain layout of the bit count.
BitmapRefusal ReadMasks(const BYTE* info, std::uint32_t headerBytes, std::size_t available, std::size_t& tableEnd,
                        BitmapHeader& header) {
    if (header.compression == CompressionBitFields) {
        if (headerBytes == InfoHeaderBytes) {
            if (available < tableEnd + MaskTableBytes) return BitmapRefusal::Truncated;
            tableEnd += MaskTableBytes;
        }
        const BYTE* masks = info + MaskOffsetInHeader;
        header.redMask = ReadLittle32(masks);
        header.greenMask = ReadLittle32(masks + 4);
        header.blueMask = ReadLittle32(masks + 8);
        header.alphaMask = headerBytes >= AlphaMaskHeaderBytes ? ReadLittle32(masks + 12) : 0;
        if (FindMaskSet(header) == nullptr) return BitmapRefusal::UnsupportedFormat;
    } else if (header.bitCount == 16) {
        header.redMask = 0x7C00;
        header.greenMask = 0x03E0;
        header.blueMask = 0x001F;
    } else if (header.bitCount > 8) {
        header.redMask = 0xFF0000;
        header.greenMask = 0xFF00;
        header.blueMask = 0xFF;
    }
    return BitmapRefusal::None;
}

// A palettised file's palette: all the entries the bit count allows unless the header
// names fewer, never more; it begins at tableEnd and moves it past its end.
BitmapRefusal PlacePalette(std::uint32_t headerBytes, std::uint32_t coloursUsed, std::size_t& tableEnd,
                           BitmapHeader& header) {
    if (header.bitCount > 8) return BitmapRefusal::None;
    const UINT mostEntries = 1u << header.bitCount;
    header.paletteEntries = coloursUsed == 0 ? mostEntries : coloursUsed;
    if (header.paletteEntries > mostEntries) return BitmapRefusal::DamagedHeader;
    header.paletteOffset = tableEnd;
    header.paletteEntryBytes = headerBytes == CoreHeaderBytes ? 3 : 4;
    tableEnd += std::size_t{header.paletteEntries} * header.paletteEntryBytes;
    return BitmapRefusal::None;
}

// The pixels begin where the file header says: after the masks and the palette, and
// within the file.
BitmapRefusal PlacePixels(const BYTE* file, std::uint64_t fileSize, std::size_t tableEnd, BitmapHeader& header) {
    const std::uint32_t pixelOffset = ReadLittle32(file + 10);
    // The palette must be whole and end where the pixels begin, or before.
    if (pixelOffset < tableEnd) return BitmapRefusal::DamagedHeader;
    // Past the end of a file that says it is longer, the pixels were cut off with the
    // rest; past the end of one that does not, they never were there.
    if (pixelOffset > fileSize) {
        return ReadLittle32(file + 2) > fileSize ? BitmapRefusal::Truncated : BitmapRefusal::OffsetPastEnd;
    }
    header.pixelOffset = pixelOffset;
    return BitmapRefusal::None;
}

}  // namespace

// Files without bit fields carry the masks of the table's plain 16- and 32-bit layouts.
D3DFORMAT FileFormat(const BitmapHeader& header) {
    if (header.bitCount <= 8) return D3DFMT_P8;
    if (header.bitCount == 24) return D3DFMT_R8G8B8;
    const MaskSet* known = FindMaskSet(header);
    return known != nullptr ? known->format : D3DFMT_UNKNOWN;
}

BitmapRefusal ReadBitmapHeader(const BYTE* file, std::size_t available, std::uint64_t fileSize, BitmapHeader& header) {
    std::uint32_t headerBytes = 0;
    if (const BitmapRefusal refused = ReadHeaderVersion(file, available, headerBytes); refused != BitmapRefusal::None) {
        return refused;
    }
    const BYTE* info = file + FileHeaderBytes;
    const InfoFields fields = ReadInfoFields(info, headerBytes, header);
    // The end of what lies before the pixels so far: the masks, then the palette, move it.
    std::size_t tableEnd = FileHeaderBytes + headerBytes;

    BitmapRefusal refused = CheckSides(fields, header);
    if (refused == BitmapRefusal::None) refused = CheckPixelFormat(headerBytes, header);
    if (refused == BitmapRefusal::None) refused = ReadMasks(info, headerBytes, available, tableEnd, header);
    if (refused == BitmapRefusal::None) refused = PlacePalette(headerBytes, fields.coloursUsed, tableEnd, header);
    if (refused == BitmapRefusal::None) refused = PlacePixels(file, fileSize, tableEnd, header);
    return refused;
}

std::vector<std::uint32_t> PaletteTexels(const BYTE* file, const BitmapHeader& header) {
    std::vector<std::uint32_t> texels(header.paletteEntries);
    for (UINT index = 0; index < header.paletteEntries; ++index) {
        const BYTE* entry = file + header.paletteOffset + std::size_t{index} * header.paletteEntryBytes;
        texels[index] = std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
    }
    return texels;
}

std::uint64_t PlainRowBytes(const BitmapHeader& header) {
    return (std::uint64_t{header.width} * header.bitCount + 31) / 32 * 4;
}

bool IsRunLength(const BitmapHeader& header) {
    return header.compression == CompressionRle8 || header.compression == CompressionRle4;
}

std::uint64_t PixelDataEnd(const BitmapHeader& header, std::uint64_t fileSize) {
    std::uint64_t dataBytes = fileSize - header.pixelOffset;
    if (!IsRunLength(header)) {
        dataBytes = PlainRowBytes(header) * header.height;
    } else if (header.pixelDataBytes != 0) {
        dataBytes = header.pixelDataBytes;
    }
    return std::min(fileSize, header.pixelOffset + dataBytes);
}
