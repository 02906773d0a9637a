// The output-merge kernels: blend factors, the blend, the stores into the target row
// and pixel fills.
#include "platform/softgpu/OutputMergeKernels.h"

#include <cstring>

#include "platform/softgpu/ChannelArithmetic.h"
#include "platform/softgpu/CombiningKernels.h"

namespace {

// Turns a span's finished colours into target pixels, one 32-bit pixel at a time with alpha in the
// top byte. OutputMerge looks up the factor functions and the alpha-tested store when states
// change, then calls them for each span. When blending, both factor spans are filled first,
// BlendWithFactors combines them with the source and the target row, and a store writes the result
// under the channel mask. The pixel fills at the end stand apart from that path.
template <std::uint32_t Word>
void ConstantFactor(const std::uint32_t*, const std::uint32_t*, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = Word;
}
void SourceColourFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    std::memcpy(out, source, std::size_t(count) * sizeof *out);
}
void InverseSourceColourFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    Complement(source, out, count);
}
// Copies the alpha into all four bytes, because BlendWithFactors multiplies byte by byte and needs
// a factor in each channel. This factor and its inverse read the source's top byte, so OutputMerge
// reports the final alpha as read when blending uses either.
void SourceAlphaFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    ReplicateAlpha(source, out, count);
}
void InverseSourceAlphaFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    ComplementReplicatedAlpha(source, out, count);
}
// The target has no alpha channel: its alpha reads as 1.
void DestinationColourFactor(const std::uint32_t*, const std::uint32_t* destination, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = destination[i] | 0xFF000000u;
}
void InverseDestinationColourFactor(const std::uint32_t*, const std::uint32_t* destination, std::uint32_t* out,
                                    int count) {
    // Setting the top byte before inverting makes the alpha factor 0, that is 1 - 1, whatever the
    // row holds there: 0x12204060 becomes 0xFF204060, then 0x00DFBF9F.
    for (int i = 0; i < count; ++i) out[i] = ~(destination[i] | 0xFF000000u);
}

}  // namespace

// Gives null for a value not listed. OutputMerge::Run calls the pointer without a check when
// blending is on, so a blending draw needs listed factors.
FactorFunction BlendFactorFor(D3DBLEND factor) {
    switch (factor) {
        case D3DBLEND_ZERO:
            return ConstantFactor<0u>;
        case D3DBLEND_ONE:
            return ConstantFactor<0xFFFFFFFFu>;
        case D3DBLEND_SRCCOLOR:
            return SourceColourFactor;
        case D3DBLEND_INVSRCCOLOR:
            return InverseSourceColourFactor;
        case D3DBLEND_SRCALPHA:
            return SourceAlphaFactor;
        case D3DBLEND_INVSRCALPHA:
            return InverseSourceAlphaFactor;
        // The target's alpha reads as 1, so these are constants here.
        case D3DBLEND_DESTALPHA:
            return ConstantFactor<0xFFFFFFFFu>;
        case D3DBLEND_INVDESTALPHA:
            return ConstantFactor<0u>;
        case D3DBLEND_DESTCOLOR:
            return DestinationColourFactor;
        case D3DBLEND_INVDESTCOLOR:
            return InverseDestinationColourFactor;
        // min(source alpha, 1 - destination alpha) is 0 for colour; its alpha factor is 1.
        case D3DBLEND_SRCALPHASAT:
            return ConstantFactor<0xFF000000u>;
        default:
            return nullptr;
    }
}

void BlendWithFactors(const std::uint32_t* source, const std::uint32_t* sourceFactor, const std::uint32_t* destination,
                      const std::uint32_t* destinationFactor, std::uint32_t* out, int count) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(source);
    const auto* fs = reinterpret_cast<const std::uint8_t*>(sourceFactor);
    const auto* d = reinterpret_cast<const std::uint8_t*>(destination);
    const auto* fd = reinterpret_cast<const std::uint8_t*>(destinationFactor);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) {
        // The two products are added before the one division, so rounding happens once: 1 * 127 +
        // 1 * 127 = 254 rounds to 1, where dividing each product first would give 0 + 0. The sum
        // is at most 2 * 255 * 255 = 130050, well within 32 bits.
        const std::uint32_t rounded = RoundedDivideBy255(std::uint32_t{s[i]} * fs[i] + std::uint32_t{d[i]} * fd[i]);
        // The sum can pass full intensity and must be clamped before narrowing: 200 and 100, both
        // with factor 255, give 300, which would wrap to 44 in a byte.
        o[i] = static_cast<std::uint8_t>(rounded < 255 ? rounded : 255);
    }
}

namespace {

// A pixel of four equal bytes (black, for one) is a byte fill.
bool IsByteFill(std::uint32_t value) {
    // The multiplication repeats the low byte in all four places. 0x80808080 comes back unchanged
    // and matches; 0xFF000000 has low byte 0, gives 0 and does not.
    return value == (value & 0xFFu) * 0x01010101u;
}

template <D3DCMPFUNC Comparison>
bool Passes(std::uint32_t alpha, std::uint32_t reference) {
    if constexpr (Comparison == D3DCMP_LESS) return alpha < reference;
    if constexpr (Comparison == D3DCMP_EQUAL) return alpha == reference;
    if constexpr (Comparison == D3DCMP_LESSEQUAL) return alpha <= reference;
    if constexpr (Comparison == D3DCMP_GREATER) return alpha > reference;
    if constexpr (Comparison == D3DCMP_NOTEQUAL) return alpha != reference;
    if constexpr (Comparison == D3DCMP_GREATEREQUAL) return alpha >= reference;
    // Reached for NEVER and ALWAYS, which ignore both values: false for the first, true for the
    // second.
    return Comparison == D3DCMP_ALWAYS;
}

template <D3DCMPFUNC Comparison>
void StoreAlphaTested(const std::uint32_t* tested, std::uint32_t reference, const std::uint32_t* colour,
                      std::uint32_t* row, int count, std::uint32_t mask) {
    for (int i = 0; i < count; ++i) {
        // The alpha comes from tested, not from colour, since blending may have changed the alpha
        // in colour. A failing pixel is not written at all.
        if (Passes<Comparison>(tested[i] >> 24, reference)) row[i] = (colour[i] & mask) | (row[i] & ~mask);
    }
}

}  // namespace

// Never returns null, because any other value gets the store that passes every pixel. OutputMerge
// can therefore use null to mean that the test is off.
AlphaTestedStoreFunction AlphaTestedStoreFor(D3DCMPFUNC comparison) {
    switch (comparison) {
        case D3DCMP_NEVER:
            return StoreAlphaTested<D3DCMP_NEVER>;
        case D3DCMP_LESS:
            return StoreAlphaTested<D3DCMP_LESS>;
        case D3DCMP_EQUAL:
            return StoreAlphaTested<D3DCMP_EQUAL>;
        case D3DCMP_LESSEQUAL:
            return StoreAlphaTested<D3DCMP_LESSEQUAL>;
        case D3DCMP_GREATER:
            return StoreAlphaTested<D3DCMP_GREATER>;
        case D3DCMP_NOTEQUAL:
            return StoreAlphaTested<D3DCMP_NOTEQUAL>;
        case D3DCMP_GREATEREQUAL:
            return StoreAlphaTested<D3DCMP_GREATEREQUAL>;
        default:
            return StoreAlphaTested<D3DCMP_ALWAYS>;
    }
}

void StoreMaskedColours(const std::uint32_t* colour, std::uint32_t* row, int count, std::uint32_t mask) {
    // With mask 0x0000FF00, colour 0x11223344 over row 0x55667788 gives 0x55663388. A mask of 0
    // leaves the row as it was.
    for (int i = 0; i < count; ++i) row[i] = (colour[i] & mask) | (row[i] & ~mask);
}

void FillPixelsPortable(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
    if (IsByteFill(value)) {
        // memset repeats a single byte, so this shortcut holds only for values that IsByteFill
        // accepts.
        std::memset(pixels, static_cast<int>(value & 0xFFu), count * sizeof *pixels);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) pixels[i] = value;
}

#if defined(QUILLMERE_VECTOR128)
void FillPixelsVector128(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
    if (IsByteFill(value)) {
        std::memset(pixels, static_cast<int>(value & 0xFFu), count * sizeof *pixels);
        return;
    }
    std::size_t i = 0;
    const __m128i four = _mm_set1_epi32(static_cast<int>(value));
    // Comparing i + 4 with count, rather than i with count - 4, keeps the unsigned arithmetic from
    // wrapping for counts below 4. The index carries on into the loop below: for 10 pixels, two
    // stores cover 0 to 7 and the loop writes 8 and 9.
    for (; i + 4 <= count; i += 4) StoreVector128(pixels + i, four);
    for (; i < count; ++i) pixels[i] = value;
}
#endif
