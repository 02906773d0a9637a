// BMP decoding: the header check, then one pass over the pixel data, read a piece at a
// time, that keeps palette indices and run-length streams inside the image and hands
// each row to its receiver in A8R8G8B8 as soon as it is whole. It needs no library, so
// that it builds wherever the program does.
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
constexpr const char* OffsetPastEnd = "pixel data offset past the end of the file";
constexpr const char* LongerThanStated = "pixel data longer than its stated size";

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
    // Past the end of a file that says it is longer, the pixels were cut off with the
    // rest; past the end of one that does not, they never were there.
    if (pixelOffset > fileSize) return ReadLittle32(file + 2) > fileSize ? Truncated : OffsetPastEnd;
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

// The system's reason for a failed open, fstat, seek or read, in the tool's words where
// it has its own.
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

// A file read this much at a time holds no more than this of it at once: one row of the
// widest picture allowed (16384 texels of 32 bits), or many short rows and codes.
constexpr std::size_t ReadPieceBytes = std::size_t{64} << 10;

// A file's bytes in order, either all in memory or read from a descriptor a piece at a
// time, so that a file's pixels are never held whole. Nothing is read at or past End(),
// where the data the header describes ends.
class ByteStream {
public:
    // bytes[0, size), all in memory.
    ByteStream(const BYTE* bytes, std::size_t size) : data_(bytes), available_(size), end_(size) {}
    // The regular file open on descriptor, fileSize bytes long, read from its start.
    ByteStream(int descriptor, std::uint64_t fileSize) : descriptor_(descriptor), end_(fileSize) {}

    std::uint64_t End() const { return end_; }
    void SetEnd(std::uint64_t end) { end_ = end; }
    std::uint64_t Remaining() const { return end_ - position_; }

    // Makes the next count bytes, no more than Remaining(), readable at Data(). False
    // when the file gives fewer than it held when measured, or fails; Failure() says why.
    bool Fill(std::size_t count) {
        if (available_ >= count) return true;
        if (descriptor_ < 0) return Fail(Truncated);
        // The unread bytes move to the front, and as many follow as fit, up to End().
        if (buffer_.size() < std::max(count, ReadPieceBytes)) {
            std::vector<BYTE> larger(std::max(count, ReadPieceBytes));
            std::copy_n(data_, available_, larger.data());
            buffer_.swap(larger);
        } else {
            std::memmove(buffer_.data(), data_, available_);
        }
        data_ = buffer_.data();
        const auto wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer_.size() - available_, Remaining() - available_));
        const long long got = ReadFully(descriptor_, buffer_.data() + available_, wanted);
        if (got < 0) return Fail(SystemCause(errno));
        available_ += static_cast<std::size_t>(got);
        // A file that shrank since it was measured is short of what it said it held.
        return available_ >= count || Fail(Truncated);
    }
    const BYTE* Data() const { return data_; }
    void Advance(std::size_t count) {
        data_ += count;
        available_ -= count;
        position_ += count;
    }
    // Moves on to position, at or after the current one and no further than End().
    bool SkipTo(std::uint64_t position) {
        if (position - position_ <= available_) {
            Advance(static_cast<std::size_t>(position - position_));
            return true;
        }
        if (lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) < 0) return Fail(SystemCause(errno));
        available_ = 0;
        position_ = position;
        return true;
    }
    const std::string& Failure() const { return failure_; }

private:
    bool Fail(std::string cause) {
        failure_ = std::move(cause);
        return false;
    }

    int descriptor_ = -1;
    std::vector<BYTE> buffer_;
    const BYTE* data_ = nullptr;
    std::size_t available_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;
    std::string failure_;
};

// What a pixel walk gives when the stream failed it; the stream's Failure() says why.
constexpr const char* StreamFailed = "the stream failed";

// The palette's entries as texels: blue, green, red (and, in all but the 12-byte header,
// a reserved byte) in file order. `table` holds the file from its start.
std::vector<std::uint32_t> PaletteTexels(const BYTE* table, const BitmapLayout& layout) {
    std::vector<std::uint32_t> texels(layout.paletteEntries);
    for (UINT index = 0; index < layout.paletteEntries; ++index) {
        const BYTE* entry = table + layout.paletteOffset + std::size_t{index} * layout.paletteEntryBytes;
        texels[index] = std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
    }
    return texels;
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

// The one row being decoded, handed to the sink when whole. Without an alpha mask the
// file has no alpha, whatever its fourth bytes hold, so its texels go out opaque.
class RowOutput {
public:
    RowOutput(const BitmapLayout& layout, ImageRowSink& sink)
        : texels_(layout.width), opaque_(layout.alphaMask == 0), sink_(sink) {}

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

// Uncompressed rows, in the order stored: all present, every palette index inside the
// palette. Null when all passed, else what is wrong (or StreamFailed).
const char* DecodePlainRows(ByteStream& stream, const BitmapLayout& layout, const std::vector<std::uint32_t>& palette,
                            ImageRowSink& sink) {
    const std::uint64_t rowBytes = PlainRowBytes(layout);
    if (rowBytes * layout.height > stream.Remaining()) return Truncated;
    sink.BeginRows(layout.width, layout.height);
    RowOutput output(layout, sink);
    const UINT bytesPerPixel = layout.bitCount / 8;
    const ChannelExpander red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const ChannelExpander alpha(layout.alphaMask);
    for (UINT storedY = 0; storedY < layout.height; ++storedY) {
        if (!stream.Fill(static_cast<std::size_t>(rowBytes))) return StreamFailed;
        const BYTE* row = stream.Data();
        std::uint32_t* texels = output.Texels();
        for (UINT x = 0; x < layout.width; ++x) {
            if (layout.bitCount <= 8) {
                const UINT index = PackedIndex(row, x, layout.bitCount);
                if (index >= layout.paletteEntries) return DamagedPixels;
                texels[x] = palette[index];
            } else {
                const BYTE* at = row + std::size_t{x} * bytesPerPixel;
                std::uint32_t pixel = 0;
                for (UINT i = 0; i < bytesPerPixel; ++i) pixel |= std::uint32_t{at[i]} << (8 * i);
                texels[x] = alpha(pixel) << 24 | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
            }
        }
        output.Send(layout.topDown ? storedY : layout.height - 1 - storedY);
        stream.Advance(static_cast<std::size_t>(rowBytes));
    }
    return nullptr;
}

// Walks a run-length stream and checks it: every texel it sets lies inside the image,
// every index inside the palette, and it closes with the end-of-bitmap code before its
// data ends. Rows count up from the bottom of the image. Each texel the stream sets goes
// to put(x, y, index) once the run or literal that holds it has passed its checks.
// Null for a sound stream, else what is wrong with it (or StreamFailed).
template <typename PutTexel>
const char* WalkRunLengthPixels(ByteStream& stream, const BitmapLayout& layout, PutTexel put) {
    const bool fourBit = layout.compression == CompressionRle4;
    const std::uint64_t width = layout.width;
    const std::uint64_t height = layout.height;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    const auto indexIsSound = [&layout](UINT index) { return index < layout.paletteEntries; };
    const auto runFits = [&](std::uint64_t count) { return y < height && x + count <= width; };
    const auto putRow = [&](UINT count, auto indexAt) {
        for (UINT i = 0; i < count; ++i) put(static_cast<UINT>(x + i), static_cast<UINT>(y), indexAt(i));
        x += count;
    };

    while (stream.Remaining() >= 2) {
        if (!stream.Fill(2)) return StreamFailed;
        const UINT count = stream.Data()[0];
        const UINT value = stream.Data()[1];
        stream.Advance(2);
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
                if (stream.Remaining() < 2) return Truncated;
                if (!stream.Fill(2)) return StreamFailed;
                x += stream.Data()[0];
                y += stream.Data()[1];
                stream.Advance(2);
                if (x > width || y > height) return DamagedPixels;
                break;
            default: {
                // Literal indices, padded to an even number of bytes.
                const std::size_t dataBytes = fourBit ? (value + 1) / 2 : value;
                const std::size_t paddedBytes = (dataBytes + 1) / 2 * 2;
                if (stream.Remaining() < paddedBytes) return Truncated;
                if (!runFits(value)) return DamagedPixels;
                if (!stream.Fill(paddedBytes)) return StreamFailed;
                const BYTE* literal = stream.Data();
                const auto indexAt = [&](UINT i) -> UINT {
                    const BYTE packed = literal[fourBit ? i / 2 : i];
                    return fourBit ? (i % 2 == 0 ? packed >> 4 : packed & 0x0F) : packed;
                };
                for (UINT i = 0; i < value; ++i) {
                    if (!indexIsSound(indexAt(i))) return DamagedPixels;
                }
                putRow(value, indexAt);
                stream.Advance(paddedBytes);
                break;
            }
        }
    }
    return Truncated;
}

// Gathers the texels a run-length stream sets into rows, the bottom row first, and sends
// each once the stream has moved above it; texels the stream skips keep palette entry 0.
class RunLengthRows {
public:
    RunLengthRows(const BitmapLayout& layout, const std::vector<std::uint32_t>& palette, RowOutput& output)
        : height_(layout.height), width_(layout.width), palette_(palette), output_(output) {
        Blank();
    }

    // Texel x of row y, counted from the bottom; rows come in order, never back.
    void Put(UINT x, UINT y, UINT index) {
        SendBelow(y);
        output_.Texels()[x] = palette_[index];
    }

    // Sends every row below `row` (counted from the bottom) not sent yet.
    void SendBelow(UINT row) {
        for (; sent_ < std::min(row, height_); ++sent_) {
            output_.Send(height_ - 1 - sent_);
            Blank();
        }
    }

private:
    void Blank() { std::fill_n(output_.Texels(), width_, palette_[0]); }

    UINT height_;
    UINT width_;
    const std::vector<std::uint32_t>& palette_;
    RowOutput& output_;
    UINT sent_ = 0;
};

// Decodes the pixels of a file whose headers passed ReadLayout from the stream, which
// stands at the file's start, into sink. Null when they pass, else what is wrong (or
// StreamFailed).
const char* DecodePixels(ByteStream& stream, std::uint64_t fileSize, const BitmapLayout& layout, ImageRowSink& sink) {
    std::vector<std::uint32_t> palette;
    if (layout.bitCount <= 8) {
        if (!stream.Fill(layout.paletteOffset + std::size_t{layout.paletteEntries} * layout.paletteEntryBytes)) {
            return StreamFailed;
        }
        palette = PaletteTexels(stream.Data(), layout);
    }
    if (!stream.SkipTo(layout.pixelOffset)) return StreamFailed;
    if (!IsRunLength(layout)) return DecodePlainRows(stream, layout, palette, sink);

    sink.BeginRows(layout.width, layout.height);
    RowOutput output(layout, sink);
    RunLengthRows rows(layout, palette, output);
    const char* refused =
        WalkRunLengthPixels(stream, layout, [&rows](UINT x, UINT y, UINT index) { rows.Put(x, y, index); });
    if (refused == nullptr) {
        rows.SendBelow(layout.height);
    } else if (refused == Truncated && stream.End() < fileSize) {
        // The stream went on past the size the header gives it, into bytes the file holds.
        return LongerThanStated;
    }
    return refused;
}

HRESULT Refuse(std::string* pCause, std::string cause) {
    if (pCause != nullptr) *pCause = std::move(cause);
    return D3DXERR_INVALIDDATA;
}

// The pixels of a file whose headers passed ReadLayout: checked and decoded in one pass.
HRESULT DecodeCheckedLayout(ByteStream& stream, std::uint64_t fileSize, const BitmapLayout& layout, ImageRowSink& sink,
                            BitmapFacts& facts, std::string* pCause) {
    const char* refused = DecodePixels(stream, fileSize, layout, sink);
    if (refused == StreamFailed) return Refuse(pCause, stream.Failure());
    if (refused != nullptr) return Refuse(pCause, refused);
    facts = BitmapFacts{layout.width, layout.height, FileFormat(layout)};
    return D3D_OK;
}

// Gathers the rows into a whole image.
class ImageRows final : public ImageRowSink {
public:
    void BeginRows(UINT width, UINT height) override {
        image_.width = width;
        image_.height = height;
        image_.texels.resize(std::size_t{width} * height);
    }
    void TakeRow(UINT y, const std::uint32_t* texels) override {
        std::copy_n(texels, image_.width, &image_.At(0, y));
    }
    Image& Rows() { return image_; }

private:
    Image image_;
};

}  // namespace

HRESULT DecodeBitmap(const void* bytes, std::size_t size, ImageRowSink& sink, BitmapFacts& facts,
                     std::string* pCause) {
    if (bytes == nullptr && size != 0) return D3DXERR_INVALIDDATA;
    try {
        if (size > MaxBitmapFileBytes) return Refuse(pCause, TooLargeFile);
        const BYTE* file = static_cast<const BYTE*>(bytes);
        BitmapLayout layout;
        if (const char* refused = ReadLayout(file, size, size, layout)) return Refuse(pCause, refused);
        ByteStream stream(file, size);
        return DecodeCheckedLayout(stream, size, layout, sink, facts, pCause);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT DecodeBitmapFile(const char* path, ImageRowSink& sink, BitmapFacts& facts, std::string* pCause) {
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

        // The headers first: a file that is no picture costs no more than a piece of it.
        ByteStream stream(file.Descriptor(), fileSize);
        const auto headerBytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, FileHeaderBytes + LargestHeaderBytes));
        if (!stream.Fill(headerBytes)) return Refuse(pCause, stream.Failure());
        BitmapLayout layout;
        if (const char* refused = ReadLayout(stream.Data(), headerBytes, fileSize, layout)) {
            return Refuse(pCause, refused);
        }
        // Then only as far as the header says the pixels reach.
        stream.SetEnd(PixelDataEnd(layout, fileSize));
        return DecodeCheckedLayout(stream, fileSize, layout, sink, facts, pCause);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT DecodeBitmap(const void* bytes, std::size_t size, Image& image, BitmapFacts& facts, std::string* pCause) {
    ImageRows rows;
    const HRESULT result = DecodeBitmap(bytes, size, rows, facts, pCause);
    if (SUCCEEDED(result)) image = std::move(rows.Rows());
    return result;
}

HRESULT DecodeBitmapFile(const char* path, Image& image, BitmapFacts& facts, std::string* pCause) {
    ImageRows rows;
    const HRESULT result = DecodeBitmapFile(path, rows, facts, pCause);
    if (SUCCEEDED(result)) image = std::move(rows.Rows());
    return result;
}
