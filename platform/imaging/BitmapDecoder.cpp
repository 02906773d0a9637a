// BMP decoding: the header check, the walk over the pixel data that keeps palette
// indices and run-length streams inside the image, and the conversion of what passed
// to A8R8G8B8. It needs no library, so that it builds wherever the program does.
#include "platform/imaging/BitmapDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gfx/ResultCodes.h"

namespace {

constexpr std::size_t FileHeaderBytes = 14;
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
// The fifth version, the largest header there is.
constexpr std::uint32_t LargestHeaderBytes = 124;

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
const MaskSet* FindMaskSet(const BitmapLayout& layout) {
    for (const MaskSet& known : KnownMaskSets) {
        if (known.bitCount == layout.bitCount && known.red == layout.redMask && known.green == layout.greenMask &&
            known.blue == layout.blueMask && known.alpha == layout.alphaMask) {
            return &known;
        }
    }
    return nullptr;
}

// Files without bit fields carry the masks of the table's plain 16- and 32-bit layouts.
D3DFORMAT FileFormat(const BitmapLayout& layout) {
    if (layout.bitCount <= 8) return D3DFMT_P8;
    if (layout.bitCount == 24) return D3DFMT_R8G8B8;
    const MaskSet* known = FindMaskSet(layout);
    return known != nullptr ? known->format : D3DFMT_UNKNOWN;
}

// Why a file is refused, in the words of the texture tool's failure cause.
constexpr const char* NotBitmap = "not a BMP picture";
constexpr const char* Truncated = "truncated";
constexpr const char* UnsupportedHeader = "unsupported BMP header";
constexpr const char* UnsupportedFormat = "unsupported BMP pixel format";
constexpr const char* DamagedHeader = "damaged BMP header";
constexpr const char* DamagedPixels = "damaged pixel data";
constexpr const char* SidesTooLong = "image larger than 16384 × 16384";
constexpr const char* TooManyTexels = "image larger than 256 MiB of texels";
constexpr const char* TooLargeFile = "file too large";

// Reads and checks both headers, the masks and the palette's place from the first
// `available` bytes of a file of fileSize bytes. Pixel data is checked separately.
// Gives null when the file passes, or the reason it does not.
const char* ReadLayout(const BYTE* file, std::size_t available, std::uint64_t fileSize, BitmapLayout& layout) {
    if (available >= 2 && (file[0] != 'B' || file[1] != 'M')) return NotBitmap;
    if (available < FileHeaderBytes + 4) return available < 2 ? NotBitmap : Truncated;
    const std::uint32_t pixelOffset = ReadLittle32(file + 10);
    const std::uint32_t headerBytes = ReadLittle32(file + FileHeaderBytes);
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
            return UnsupportedHeader;
    }
    if (available < FileHeaderBytes + headerBytes) return Truncated;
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
        layout.pixelDataBytes = ReadLittle32(info + 20);
        coloursUsed = ReadLittle32(info + 32);
    }
    if (planes != 1) return DamagedHeader;
    layout.topDown = height < 0;
    if (layout.topDown) height = -height;
    if (width <= 0 || height == 0) return DamagedHeader;
    if (width > MaxImageSide || height > MaxImageSide) return SidesTooLong;
    if (!ImageSizeAllowed(width, height)) return TooManyTexels;
    layout.width = static_cast<UINT>(width);
    layout.height = static_cast<UINT>(height);

    const bool palettised = layout.bitCount <= 8;
    switch (layout.compression) {
        case CompressionNone:
            if (layout.bitCount != 1 && layout.bitCount != 2 && layout.bitCount != 4 && layout.bitCount != 8 &&
                layout.bitCount != 16 && layout.bitCount != 24 && layout.bitCount != 32) {
                return UnsupportedFormat;
            }
            break;
        // Run-length streams are always stored bottom-up.
        case CompressionRle8:
            if (layout.bitCount != 8) return UnsupportedFormat;
            if (layout.topDown) return DamagedHeader;
            break;
        case CompressionRle4:
            if (layout.bitCount != 4) return UnsupportedFormat;
            if (layout.topDown) return DamagedHeader;
            break;
        case CompressionBitFields:
            if ((layout.bitCount != 16 && layout.bitCount != 32) || headerBytes == Os2HeaderBytes) {
                return UnsupportedFormat;
            }
            break;
        default:
            return UnsupportedFormat;
    }

    std::size_t tableEnd = FileHeaderBytes + headerBytes;
    if (layout.compression == CompressionBitFields) {
        if (headerBytes == InfoHeaderBytes) {
            if (available < tableEnd + MaskTableBytes) return Truncated;
            tableEnd += MaskTableBytes;
        }
        const BYTE* masks = info + MaskOffsetInHeader;
        layout.redMask = ReadLittle32(masks);
        layout.greenMask = ReadLittle32(masks + 4);
        layout.blueMask = ReadLittle32(masks + 8);
        layout.alphaMask = headerBytes >= AlphaMaskHeaderBytes ? ReadLittle32(masks + 12) : 0;
        if (FindMaskSet(layout) == nullptr) return UnsupportedFormat;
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
        if (layout.paletteEntries > mostEntries) return DamagedHeader;
        layout.paletteOffset = tableEnd;
        layout.paletteEntryBytes = headerBytes == CoreHeaderBytes ? 3 : 4;
        tableEnd += std::size_t{layout.paletteEntries} * layout.paletteEntryBytes;
    }
    // The palette must be whole and end where the pixels begin, or before.
    if (pixelOffset < tableEnd) return DamagedHeader;
    if (pixelOffset > fileSize) return Truncated;
    layout.pixelOffset = pixelOffset;
    return nullptr;
}

// The bytes of one uncompressed row, padded to a multiple of four.
std::uint64_t PlainRowBytes(const BitmapLayout& layout) {
    return (std::uint64_t{layout.width} * layout.bitCount + 31) / 32 * 4;
}

bool IsRunLength(const BitmapLayout& layout) {
    return layout.compression == CompressionRle8 || layout.compression == CompressionRle4;
}

// Where the pixel data ends in a file of fileSize bytes, by what the header says: the
// rows for an uncompressed file, the stream's stated size for a run-length one (or the
// rest of the file when the header leaves the size out). Never past the file's end.
std::uint64_t PixelDataEnd(const BitmapLayout& layout, std::uint64_t fileSize) {
    std::uint64_t dataBytes = fileSize - layout.pixelOffset;
    if (!IsRunLength(layout)) {
        dataBytes = PlainRowBytes(layout) * layout.height;
    } else if (layout.pixelDataBytes != 0) {
        dataBytes = layout.pixelDataBytes;
    }
    return std::min(fileSize, layout.pixelOffset + dataBytes);
}

// The palette index of texel x in an uncompressed row of `bits`-bit indices, the
// leftmost texel in the highest bits of a byte.
UINT PackedIndex(const BYTE* row, UINT x, UINT bits) {
    const UINT bitPosition = x * bits;
    return (row[bitPosition / 8] >> (8 - bits - bitPosition % 8)) & ((1u << bits) - 1);
}

// Uncompressed rows: all present, and every palette index inside the palette.
const char* CheckPlainPixels(const BYTE* file, std::size_t size, const BitmapLayout& layout) {
    const std::uint64_t rowBytes = PlainRowBytes(layout);
    if (rowBytes * layout.height > size - layout.pixelOffset) return Truncated;
    if (layout.bitCount > 8 || layout.paletteEntries == 1u << layout.bitCount) return nullptr;

    for (UINT y = 0; y < layout.height; ++y) {
        const BYTE* row = file + layout.pixelOffset + y * rowBytes;
        for (UINT x = 0; x < layout.width; ++x) {
            if (PackedIndex(row, x, layout.bitCount) >= layout.paletteEntries) return DamagedPixels;
        }
    }
    return nullptr;
}

// Walks a run-length stream and checks it: every texel it sets lies inside the image,
// every index inside the palette, and it closes with the end-of-bitmap code before the
// file ends. Rows count up from the bottom of the image. Each texel the stream sets goes
// to put(x, y, index) once the run or literal that holds it has passed its checks.
// Null for a sound stream, else what is wrong with it.
template <typename PutTexel>
const char* WalkRunLengthPixels(const BYTE* file, std::size_t size, const BitmapLayout& layout, PutTexel put) {
    const bool fourBit = layout.compression == CompressionRle4;
    const std::uint64_t width = layout.width;
    const std::uint64_t height = layout.height;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::size_t at = layout.pixelOffset;
    const auto indexIsSound = [&layout](UINT index) { return index < layout.paletteEntries; };
    const auto runFits = [&](std::uint64_t count) { return y < height && x + count <= width; };
    const auto putRow = [&](UINT count, auto indexAt) {
        for (UINT i = 0; i < count; ++i) put(static_cast<UINT>(x + i), static_cast<UINT>(y), indexAt(i));
        x += count;
    };

    while (size - at >= 2) {
        const UINT count = file[at];
        const UINT value = file[at + 1];
        at += 2;
        if (count > 0) {
            // A run repeats one index, or alternates two (high nibble first) in four-bit streams.
            if (!runFits(count)) return DamagedPixels;
            if (fourBit) {
                if (!indexIsSound(value >> 4) || (count > 1 && !indexIsSound(value & 0x0F))) return DamagedPixels;
            } else if (!indexIsSound(value)) {
                return DamagedPixels;
            }
            putRow(count, [&](UINT i) { return fourBit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value; });
            continue;
        }
        switch (value) {
            case 0:  // end of row
                x = 0;
                ++y;
                if (y > height) return DamagedPixels;
                break;
            case 1:  // end of bitmap
                return nullptr;
            case 2:  // move right and up
                if (size - at < 2) return Truncated;
                x += file[at];
                y += file[at + 1];
                at += 2;
                if (x > width || y > height) return DamagedPixels;
                break;
            default: {
                // Literal indices, padded to an even number of bytes.
                const std::size_t dataBytes = fourBit ? (value + 1) / 2 : value;
                const std::size_t paddedBytes = (dataBytes + 1) / 2 * 2;
                if (size - at < paddedBytes) return Truncated;
                if (!runFits(value)) return DamagedPixels;
                const BYTE* literal = file + at;
                const auto indexAt = [&](UINT i) -> UINT {
                    const BYTE packed = literal[fourBit ? i / 2 : i];
                    return fourBit ? (i % 2 == 0 ? packed >> 4 : packed & 0x0F) : packed;
                };
                for (UINT i = 0; i < value; ++i) {
                    if (!indexIsSound(indexAt(i))) return DamagedPixels;
                }
                putRow(value, indexAt);
                at += paddedBytes;
                break;
            }
        }
    }
    return Truncated;
}

const char* CheckRunLengthPixels(const BYTE* file, std::size_t size, const BitmapLayout& layout) {
    return WalkRunLengthPixels(file, size, layout, [](UINT, UINT, UINT) {});
}

// The texel of palette entry `index`: blue, green, red (and, in all but the 12-byte
// header, a reserved byte) in file order.
std::uint32_t PaletteTexel(const BYTE* file, const BitmapLayout& layout, UINT index) {
    const BYTE* entry = file + layout.paletteOffset + std::size_t{index} * layout.paletteEntryBytes;
    return std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
}

// One channel of a packed pixel spread over 0..255: a channel of n bits at most 8 goes
// to floor(v * 255 / (2^n - 1)), so that full intensity stays full; a wider one keeps
// its top eight bits. A missing channel (mask 0) reads 0.
class ChannelExpander {
public:
    explicit ChannelExpander(std::uint32_t mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), bits_(std::popcount(mask)) {}

    std::uint32_t operator()(std::uint32_t pixel) const {
        if (mask_ == 0) return 0;
        const std::uint32_t value = (pixel & mask_) >> shift_;
        if (bits_ > 8) return value >> (bits_ - 8);
        return value * 255 / ((std::uint32_t{1} << bits_) - 1);
    }

private:
    std::uint32_t mask_;
    int shift_;
    int bits_;
};

// Row y of the image (0 the top) as the file stores it.
const BYTE* StoredRow(const BYTE* file, const BitmapLayout& layout, std::uint64_t rowBytes, UINT y) {
    const UINT storedY = layout.topDown ? y : layout.height - 1 - y;
    return file + layout.pixelOffset + storedY * rowBytes;
}

void DecodePalettisedRows(const BYTE* file, const BitmapLayout& layout, Image& decoded) {
    const std::uint64_t rowBytes = PlainRowBytes(layout);
    for (UINT y = 0; y < layout.height; ++y) {
        const BYTE* row = StoredRow(file, layout, rowBytes, y);
        for (UINT x = 0; x < layout.width; ++x) {
            decoded.At(x, y) = PaletteTexel(file, layout, PackedIndex(row, x, layout.bitCount));
        }
    }
}

void DecodePackedRows(const BYTE* file, const BitmapLayout& layout, Image& decoded) {
    const std::uint64_t rowBytes = PlainRowBytes(layout);
    const UINT bytesPerPixel = layout.bitCount / 8;
    const ChannelExpander red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const ChannelExpander alpha(layout.alphaMask);
    for (UINT y = 0; y < layout.height; ++y) {
        const BYTE* row = StoredRow(file, layout, rowBytes, y);
        for (UINT x = 0; x < layout.width; ++x) {
            const BYTE* at = row + std::size_t{x} * bytesPerPixel;
            std::uint32_t pixel = 0;
            for (UINT i = 0; i < bytesPerPixel; ++i) pixel |= std::uint32_t{at[i]} << (8 * i);
            decoded.At(x, y) = alpha(pixel) << 24 | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
        }
    }
}

// A stream that passed its check; texels it skips keep palette entry 0.
void DecodeRunLengthPixels(const BYTE* file, std::size_t size, const BitmapLayout& layout, Image& decoded) {
    std::fill(decoded.texels.begin(), decoded.texels.end(), PaletteTexel(file, layout, 0));
    WalkRunLengthPixels(file, size, layout, [&](UINT x, UINT y, UINT index) {
        decoded.At(x, layout.height - 1 - y) = PaletteTexel(file, layout, index);
    });
}

// Converts the pixels of a file that passed the checks to A8R8G8B8.
void DecodePixels(const BYTE* file, std::size_t size, const BitmapLayout& layout, Image& decoded) {
    decoded.width = layout.width;
    decoded.height = layout.height;
    decoded.texels.resize(std::size_t{layout.width} * layout.height);
    if (IsRunLength(layout)) {
        DecodeRunLengthPixels(file, size, layout, decoded);
    } else if (layout.bitCount <= 8) {
        DecodePalettisedRows(file, layout, decoded);
    } else {
        DecodePackedRows(file, layout, decoded);
    }
    // Without an alpha mask the file has no alpha, whatever its fourth bytes hold.
    if (layout.alphaMask == 0) {
        for (std::uint32_t& texel : decoded.texels) texel |= 0xFF000000u;
    }
}

// A file descriptor that closes itself.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// The system's reason for a failed open, fstat or read, in the tool's words where it has
// its own.
std::string SystemCause(int error) {
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOTDIR:
            return "a folder on its path is not a folder";
        case ENAMETOOLONG:
            return "path too long";
        default: {
            std::string text = std::strerror(error);
            if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
            return text;
        }
    }
}

// Reads up to `count` bytes at the file's current position into `into`, through
// interruptions and short reads. Gives the number read (fewer at the file's end), or -1
// with errno set.
long long ReadFully(int descriptor, BYTE* into, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = read(descriptor, into + filled, count - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(filled);
}

HRESULT Refuse(std::string* pCause, std::string cause) {
    if (pCause != nullptr) *pCause = std::move(cause);
    return D3DXERR_INVALIDDATA;
}

// The pixels of a file whose headers passed ReadLayout: checked, then decoded.
HRESULT DecodeCheckedLayout(const BYTE* file, std::size_t size, const BitmapLayout& layout, Image& image,
                            BitmapFacts& facts, std::string* pCause) {
    const char* refused =
        IsRunLength(layout) ? CheckRunLengthPixels(file, size, layout) : CheckPlainPixels(file, size, layout);
    if (refused != nullptr) return Refuse(pCause, refused);
    Image decoded;
    DecodePixels(file, size, layout, decoded);
    image = std::move(decoded);
    facts = BitmapFacts{layout.width, layout.height, FileFormat(layout)};
    return D3D_OK;
}

}  // namespace

HRESULT DecodeBitmap(const void* bytes, std::size_t size, Image& image, BitmapFacts& facts, std::string* pCause) {
    if (bytes == nullptr && size != 0) return D3DXERR_INVALIDDATA;
    try {
        if (size > MaxBitmapFileBytes) return Refuse(pCause, TooLargeFile);
        const BYTE* file = static_cast<const BYTE*>(bytes);
        BitmapLayout layout;
        if (const char* refused = ReadLayout(file, size, size, layout)) return Refuse(pCause, refused);
        return DecodeCheckedLayout(file, size, layout, image, facts, pCause);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT DecodeBitmapFile(const char* path, Image& image, BitmapFacts& facts, std::string* pCause) {
    if (path == nullptr) return D3DXERR_INVALIDDATA;
    try {
        // One open, checked as opened: a path swapped for a pipe after a check by name
        // could otherwise block the read for ever. Without blocking, opening a pipe
        // returns at once, and the check below refuses it.
        const OpenFile file(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (file.Descriptor() < 0) {
            if (errno == ENOMEM) return E_OUTOFMEMORY;
            return Refuse(pCause, SystemCause(errno));
        }
        struct stat status {};
        if (fstat(file.Descriptor(), &status) != 0) return Refuse(pCause, SystemCause(errno));
        if (S_ISDIR(status.st_mode)) return Refuse(pCause, "a directory");
        if (S_ISFIFO(status.st_mode)) return Refuse(pCause, "a FIFO");
        if (!S_ISREG(status.st_mode)) return Refuse(pCause, "not a regular file");
        if (status.st_size == 0) return Refuse(pCause, "empty file");
        const auto fileSize = static_cast<std::uint64_t>(status.st_size);
        if (fileSize > MaxBitmapFileBytes) return Refuse(pCause, TooLargeFile);

        // The headers first: a file that is no picture costs no more than them.
        std::vector<BYTE> contents(
            static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, FileHeaderBytes + LargestHeaderBytes)));
        long long got = ReadFully(file.Descriptor(), contents.data(), contents.size());
        if (got < 0) return Refuse(pCause, SystemCause(errno));
        contents.resize(static_cast<std::size_t>(got));
        BitmapLayout layout;
        if (const char* refused = ReadLayout(contents.data(), contents.size(), fileSize, layout)) {
            return Refuse(pCause, refused);
        }

        // Then only as far as the header says the pixels reach; a small picture may
        // already lie whole in what was read.
        const std::size_t alreadyRead = contents.size();
        const auto dataEnd = static_cast<std::size_t>(PixelDataEnd(layout, fileSize));
        contents.resize(dataEnd);
        if (dataEnd > alreadyRead) {
            got = ReadFully(file.Descriptor(), contents.data() + alreadyRead, dataEnd - alreadyRead);
            if (got < 0) return Refuse(pCause, SystemCause(errno));
            // A file that shrank since fstat is short of what it said it held.
            if (static_cast<std::size_t>(got) != dataEnd - alreadyRead) return Refuse(pCause, Truncated);
        }
        // The layout holds for the whole contents, which begin with the headers it was read from.
        return DecodeCheckedLayout(contents.data(), contents.size(), layout, image, facts, pCause);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
