// Uncompressed BMP rows: palette indices packed 1, 2, 4 or 8 bits a texel, or 16-, 24-
// and 32-bit pixels whose channels the header's masks place.
#include <bit>

#include "platform/imaging/BitmapPixels.h"

namespace {

// The palette index of texel x in an uncompressed row of `bits`-bit indices, the
// leftmost texel in the highest bits of a byte.
UINT PackedIndex(const BYTE* row, UINT x, UINT bits) {
    const UINT bitPosition = x * bits;
    return (row[bitPosition / 8] >> (8 - bits - bitPosition % 8)) & ((1u << bits) - 1);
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

}  // namespace

BitmapRefusal DecodePlainRows(BitmapStream& stream, const BitmapHeader& header,
                              const std::vector<std::uint32_t>& palette, ImageRowSink& sink) {
    const std::uint64_t rowBytes = PlainRowBytes(header);
    if (rowBytes * header.height > stream.Remaining()) return BitmapRefusal::Truncated;
    sink.BeginRows(header.width, header.height);
    RowOutput output(header, sink);
    const UINT bytesPerPixel = header.bitCount / 8;
    const ChannelExpander red(header.redMask), green(header.greenMask), blue(header.blueMask);
    const ChannelExpander alpha(header.alphaMask);
    for (UINT storedY = 0; storedY < header.height; ++storedY) {
        if (!stream.Fill(static_cast<std::size_t>(rowBytes))) return stream.Failure();
        const BYTE* row = stream.Data();
        std::uint32_t* texels = output.Texels();
        for (UINT x = 0; x < header.width; ++x) {
            if (header.bitCount <= 8) {
                const UINT index = PackedIndex(row, x, header.bitCount);
                if (index >= header.paletteEntries) return BitmapRefusal::DamagedPixels;
                texels[x] = palette[index];
            } else {
                const BYTE* at = row + std::size_t{x} * bytesPerPixel;
                std::uint32_t pixel = 0;
                for (UINT i = 0; i < bytesPerPixel; ++i) pixel |= std::uint32_t{at[i]} << (8 * i);
                texels[x] = alpha(pixel) << 24 | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
            }
        }
        output.Send(header.topDown ? storedY : header.height - 1 - storedY);
        stream.Advance(static_cast<std::size_t>(rowBytes));
    }
    return BitmapRefusal::None;
}
