// The span loops of the software device. Channel operations work on the bytes of the
// span words; colour bytes are b, g, r, a in memory.
#include "platform/softgpu/SpanKernels.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Computes a draw's pixels one span at a time: texture samples, combined stage arguments, blend
// factors and the final store into a row. The selector functions turn Direct3D state into a
// function pointer, so the loops behind it need not look at that state again. Vector versions take
// groups of four or eight pixels and pass the rest to a narrower version, so all versions of an
// operation must round alike. A sampler returns the span to read, which can be the texture's own
// row instead of the output buffer. Apart from the cached processor check, nothing is kept between
// calls.
constexpr std::int64_t PositionHalf = std::int64_t{1} << (PositionFractionBits - 1);
// Half a weight step: positions round to the nearest 1/128 texel before filtering.
constexpr std::int64_t WeightHalf = std::int64_t{1} << (PositionFractionBits - TexelFractionBits - 1);
// Sample compares a span's dx with this to find the spans that read neighbouring texels one after
// another.
constexpr std::int64_t OneTexel = std::int64_t{1} << PositionFractionBits;

// The shift rounds towards minus infinity, as texel indices need: a position of -0.5 gives -1,
// where a division would give 0 and make texel 0 two texels wide.
std::int32_t WholeTexels(std::int64_t position) {
    return static_cast<std::int32_t>(position >> PositionFractionBits);
}

// Address modes: a texel index of any value to one inside the level, or -1 for the
// border colour.
struct WrapPowerOfTwo {
    // Wraps lets Sample use a filter's Run, which starts again at column 0 after the last one.
    // Borders tells Sample and Fetch that Index can return -1.
    static constexpr bool Wraps = true;
    static constexpr bool Borders = false;
    // The mask wraps negative indices too: with size 8, -1 gives 7 and 9 gives 1. It is right only
    // when size is a power of two.
    static std::int32_t Index(std::int32_t i, std::int32_t size) { return i & (size - 1); }
};
struct WrapAnySize {
    static constexpr bool Wraps = true;
    static constexpr bool Borders = false;
    static std::int32_t Index(std::int32_t i, std::int32_t size) {
        // The remainder takes the sign of the index, so a negative one moves up by one size: with
        // size 6, index -1 leaves -1 and becomes 5.
        const std::int32_t rest = i % size;
        return rest < 0 ? rest + size : rest;
    }
};
// Indices outside the level repeat its edge texels. Wraps is false because a run past the last
// column has to stay there and not go back to column 0.
struct ClampToEdge {
    static constexpr bool Wraps = false;
    static constexpr bool Borders = false;
    static std::int32_t Index(std::int32_t i, std::int32_t size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }
};
// Every other copy of the level is flipped: indices run 0 .. size - 1, then back down.
struct Mirror {
    static constexpr bool Wraps = false;
    static constexpr bool Borders = false;
    static std::int32_t Index(std::int32_t i, std::int32_t size) {
        // One period is the level and its flipped copy, 2 * size texels. With size 4, index 5 has
        // rest 5 and reads 7 - 5 = 2; index -1 has rest 7 and reads 0.
        const std::int32_t rest = WrapAnySize::Index(i, 2 * size);
        return rest < size ? rest : 2 * size - 1 - rest;
    }
};
// Mirrored once about zero, clamped beyond: texel -1 is texel 0, -2 texel 1.
struct MirrorOnce {
    static constexpr bool Wraps = false;
    static constexpr bool Borders = false;
    static std::int32_t Index(std::int32_t i, std::int32_t size) {
        // With size 4, index -3 flips to 2, and index -6 flips to 5, which the clamp brings to 3.
        return ClampToEdge::Index(i < 0 ? -1 - i : i, size);
    }
};
// The -1 is a mark for Fetch and not a texel index. Code that indexes texels directly must keep
// this mode out, as Sample does before it calls Run.
struct Border {
    static constexpr bool Wraps = false;
    static constexpr bool Borders = true;
    static std::int32_t Index(std::int32_t i, std::int32_t size) { return i >= 0 && i < size ? i : -1; }
};

// The texel at a column and row the address modes gave; -1 in either reads the border
// colour.
template <class AddressU, class AddressV>
std::uint32_t Fetch(const SamplerSource& source, std::int32_t column, std::int32_t row) {
    // When neither side has a border mode no index can be -1, and the test is dropped at compile
    // time.
    if constexpr (AddressU::Borders || AddressV::Borders) {
        if (column < 0 || row < 0) return source.border;
    }
    // Rows lie exactly width words apart, with no padding between them.
    return source.texels[row * source.width + column];
}

#if defined(__SSE2__)
// Unaligned, since a span can start at any word of a row and the right neighbours start one word
// later still.
__m128i LoadFour(const std::uint32_t* words) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}
void StoreFour(std::uint32_t* words, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value);
}
#endif

// Blends count pixels whose texel pairs lie side by side, with the same weights a and
// b: pixel k from columns k and k + 1 of the two rows.
using RowBlendFunction = void (*)(const std::uint32_t* row0, const std::uint32_t* row1, std::uint32_t a,
                                  std::uint32_t b, std::uint32_t alphaFill, std::uint32_t* out, int count);

// Reads count + 1 texels of each row, as the last pixel needs its right neighbour. The vector
// versions end here with their last pixels; a count of zero does nothing.
void BlendRowsOneByOne(const std::uint32_t* row0, const std::uint32_t* row1, std::uint32_t a, std::uint32_t b,
                       std::uint32_t alphaFill, std::uint32_t* out, int count) {
    for (int k = 0; k < count; ++k) {
        out[k] = BlendBilinear(row0[k], row0[k + 1], row1[k], row1[k + 1], a, b) | alphaFill;
    }
}

#if defined(__SSE2__)
// The weights of the left and right texel of the upper and the lower row, packed two
// to a word with the left one low, as the multiply-adds take them.
std::uint32_t UpperWeights(std::uint32_t a, std::uint32_t b) {
    // With a = 32 and b = 64 the pair is 96 * 64 = 6144 and 32 * 64 = 2048. LowerWeights gives the
    // same two here, and the four add up to 128 * 128 = 16384. That total is also the largest
    // single weight, which still fits a signed 16-bit lane.
    return ((TexelFractionOne - a) * (TexelFractionOne - b)) | (a * (TexelFractionOne - b)) << 16;
}
std::uint32_t LowerWeights(std::uint32_t a, std::uint32_t b) {
    return ((TexelFractionOne - a) * b) | (a * b) << 16;
}

// Four pixels at a time: each texel is paired with its right neighbour channel by
// channel, and one multiply-add weighs a pair.
void BlendRowsFour(const std::uint32_t* row0, const std::uint32_t* row1, std::uint32_t a, std::uint32_t b,
                   std::uint32_t alphaFill, std::uint32_t* out, int count) {
    const __m128i upperPair = _mm_set1_epi32(static_cast<int>(UpperWeights(a, b)));
    const __m128i lowerPair = _mm_set1_epi32(static_cast<int>(LowerWeights(a, b)));
    // Half of the weights' total, added before the shift so that each channel rounds to the
    // nearest byte.
    const __m128i half = _mm_set1_epi32(1 << (2 * TexelFractionBits - 1));
    const __m128i fill = _mm_set1_epi32(static_cast<int>(alphaFill));
    const __m128i zero = _mm_setzero_si128();
    int k = 0;
    // The right neighbours of these four pixels reach word k + 4, which is at most count, so no
    // more of the row is read than in the one-pixel loop.
    for (; k + 4 <= count; k += 4) {
        const __m128i upperLeft = LoadFour(row0 + k);
        const __m128i upperRight = LoadFour(row0 + k + 1);
        const __m128i lowerLeft = LoadFour(row1 + k);
        const __m128i lowerRight = LoadFour(row1 + k + 1);
        // Interleaving the bytes puts the same channel of left and right texel side by side.
        // Widened with zero, each 32-bit lane then holds the pair that one multiply-add weighs.
        const __m128i upper01 = _mm_unpacklo_epi8(upperLeft, upperRight);
        const __m128i upper23 = _mm_unpackhi_epi8(upperLeft, upperRight);
        const __m128i lower01 = _mm_unpacklo_epi8(lowerLeft, lowerRight);
        const __m128i lower23 = _mm_unpackhi_epi8(lowerLeft, lowerRight);
        const auto weigh = [&](__m128i upper, __m128i lower) {
            const __m128i sum = _mm_add_epi32(_mm_madd_epi16(upper, upperPair), _mm_madd_epi16(lower, lowerPair));
            return _mm_srli_epi32(_mm_add_epi32(sum, half), 2 * TexelFractionBits);
        };
        const __m128i p0 = weigh(_mm_unpacklo_epi8(upper01, zero), _mm_unpacklo_epi8(lower01, zero));
        const __m128i p1 = weigh(_mm_unpackhi_epi8(upper01, zero), _mm_unpackhi_epi8(lower01, zero));
        const __m128i p2 = weigh(_mm_unpacklo_epi8(upper23, zero), _mm_unpacklo_epi8(lower23, zero));
        const __m128i p3 = weigh(_mm_unpackhi_epi8(upper23, zero), _mm_unpackhi_epi8(lower23, zero));
        // The shifted sums are at most 255, so the packs only narrow them and never saturate.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        StoreFour(out + k, _mm_or_si128(packed, fill));
    }
    BlendRowsOneByOne(row0 + k, row1 + k, a, b, alphaFill, out + k, count - k);
}
#endif

#if defined(__x86_64__)
// The same eight pixels at a time where the processor has AVX2. Its byte and word
// interleaves work within 128-bit halves, and the packs put the pixels back in order.
__attribute__((target("avx2"))) void BlendRowsEight(const std::uint32_t* row0, const std::uint32_t* row1,
                                                    std::uint32_t a, std::uint32_t b, std::uint32_t alphaFill,
                                                    std::uint32_t* out, int count) {
    const __m256i upperPair = _mm256_set1_epi32(static_cast<int>(UpperWeights(a, b)));
    const __m256i lowerPair = _mm256_set1_epi32(static_cast<int>(LowerWeights(a, b)));
    const __m256i half = _mm256_set1_epi32(1 << (2 * TexelFractionBits - 1));
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(alphaFill));
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i upperLeft = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + k));
        const __m256i upperRight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + k + 1));
        const __m256i lowerLeft = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + k));
        const __m256i lowerRight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + k + 1));
        // Each 128-bit half handles four pixels of its own: upperA holds pixels 0, 1 and 4, 5, and
        // upperB holds 2, 3 and 6, 7.
        const __m256i upperA = _mm256_unpacklo_epi8(upperLeft, upperRight);
        const __m256i upperB = _mm256_unpackhi_epi8(upperLeft, upperRight);
        const __m256i lowerA = _mm256_unpacklo_epi8(lowerLeft, lowerRight);
        const __m256i lowerB = _mm256_unpackhi_epi8(lowerLeft, lowerRight);
        const __m256i p0 = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(upperA, zero), upperPair),
                                            _mm256_madd_epi16(_mm256_unpacklo_epi8(lowerA, zero), lowerPair));
        const __m256i p1 = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(upperA, zero), upperPair),
                                            _mm256_madd_epi16(_mm256_unpackhi_epi8(lowerA, zero), lowerPair));
        const __m256i p2 = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(upperB, zero), upperPair),
                                            _mm256_madd_epi16(_mm256_unpacklo_epi8(lowerB, zero), lowerPair));
        const __m256i p3 = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(upperB, zero), upperPair),
                                            _mm256_madd_epi16(_mm256_unpackhi_epi8(lowerB, zero), lowerPair));
        const int shift = 2 * TexelFractionBits;
        // p0 to p3 hold pixels 0 and 4, 1 and 5, 2 and 6, 3 and 7. Packing within the halves gives
        // 0 1 2 3 below and 4 5 6 7 above, so no permute across the halves is needed.
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(p0, half), shift),
                                                   _mm256_srli_epi32(_mm256_add_epi32(p1, half), shift)),
                                _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(p2, half), shift),
                                                   _mm256_srli_epi32(_mm256_add_epi32(p3, half), shift)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(packed, fill));
    }
    // The SSE2 code that finishes the span must not find the upper halves in use.
    _mm256_zeroupper();
    // At most seven pixels are left: BlendRowsFour takes four of them if it can and hands on the
    // others.
    BlendRowsFour(row0 + k, row1 + k, a, b, alphaFill, out + k, count - k);
}

bool HasAvx2() {
    // The processor is asked on the first call only; later calls read the stored answer.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// Settled by the build and, on x86-64, by the processor. The candidates give the same pixels, so
// the choice affects speed alone.
RowBlendFunction FastestRowBlend() {
#if defined(__x86_64__)
    return HasAvx2() ? BlendRowsEight : BlendRowsFour;
#elif defined(__SSE2__)
    return BlendRowsFour;
#else
    return BlendRowsOneByOne;
#endif
}

// Point sampling takes the texel whose square holds the coordinate: floor(u * W), which
// is floor(x + 0.5) for the texel-centred x = u * W - 0.5.
struct PointFilter {
    template <class AddressU, class AddressV>
    static std::uint32_t Texel(const SamplerSource& source, std::int64_t x, std::int64_t y) {
        // Adding half a texel turns the floor into rounding to the nearest: x = 2.5 reads texel 3,
        // x = 2.49 texel 2.
        const std::int32_t column = AddressU::Index(WholeTexels(x + PositionHalf), source.width);
        const std::int32_t row = AddressV::Index(WholeTexels(y + PositionHalf), source.height);
        // alphaFill is ORed in, so it can only set bits: 0xFF000000 makes the texel opaque and 0
        // leaves it alone. It applies to the border colour as well.
        return Fetch<AddressU, AddressV>(source, column, row) | source.alphaFill;
    }

    // A span that advances one texel a pixel along a row copies the row, wrapping.
    template <class AddressU, class AddressV>
    static const std::uint32_t* Run(const SamplerSource& source, const TexelCoordinates& c, std::uint32_t* out,
                                    int count) {
        // Found once for the span, as Sample calls this only with dy zero. The index is used
        // without a test for -1.
        const std::int32_t row = AddressV::Index(WholeTexels(c.y + PositionHalf), source.height);
        const std::uint32_t* texels = source.texels + row * source.width;
        std::int32_t column = AddressU::Index(WholeTexels(c.x + PositionHalf), source.width);
        // Texels that need no alpha fill and do not wrap within the span are read where
        // they lie.
        if (source.alphaFill == 0 && count <= source.width - column) return texels + column;
        // Copies up to the row's end and goes on from column 0: with width 8, column 6 and count 5
        // the runs are 2 and 3 texels. A span longer than the row goes round as often as it needs.
        for (int done = 0; done < count;) {
            const int run = count - done < source.width - column ? count - done : source.width - column;
            for (int i = 0; i < run; ++i) out[done + i] = texels[column + i] | source.alphaFill;
            done += run;
            column = 0;
        }
        // The early return above hands back the texture's own memory and leaves out untouched, so
        // callers must read through the returned pointer.
        return out;
    }
};

// Bilinear filtering blends the four texels around x = u * W - 0.5, y = v * H - 0.5:
// columns floor(x) and floor(x) + 1 weighted by the fraction of x, rows likewise.
struct LinearFilter {
    template <class AddressU, class AddressV>
    static std::uint32_t Texel(const SamplerSource& source, std::int64_t x, std::int64_t y) {
        // Rounding comes before the split into index and weight, so a fraction that rounds up to a
        // whole texel moves the index on: x = 2.999 gives left 3 with weight 0, not texel 2 with a
        // weight of 128.
        const std::int64_t roundedX = x + WeightHalf;
        const std::int64_t roundedY = y + WeightHalf;
        const std::int32_t left = WholeTexels(roundedX);
        const std::int32_t top = WholeTexels(roundedY);
        // The position in 1/128 texels, less its whole part. For x = 3.25 this is 32; for x =
        // -0.25, whose left texel is -1, it is 96. The weight thus counts up from the left texel
        // for negative positions too.
        const auto a =
            static_cast<std::uint32_t>(roundedX >> (PositionFractionBits - TexelFractionBits)) & (TexelFractionOne - 1);
        const auto b =
            static_cast<std::uint32_t>(roundedY >> (PositionFractionBits - TexelFractionBits)) & (TexelFractionOne - 1);
        // Each neighbour goes through the address mode by itself: beyond the last column, left + 1
        // may wrap to column 0, repeat the edge or stand for the border colour.
        const std::int32_t column0 = AddressU::Index(left, source.width);
        const std::int32_t column1 = AddressU::Index(left + 1, source.width);
        const std::int32_t row0 = AddressV::Index(top, source.height);
        const std::int32_t row1 = AddressV::Index(top + 1, source.height);
        const auto texel = [&source](std::int32_t column, std::int32_t row) {
            return Fetch<AddressU, AddressV>(source, column, row);
        };
        return BlendBilinear(texel(column0, row0), texel(column1, row0), texel(column0, row1), texel(column1, row1), a,
                             b) |
               source.alphaFill;
    }

    // A span that advances one texel a pixel along a row keeps its weights: four pixels
    // at a time blend neighbouring texels of the same two rows.
    template <class AddressU, class AddressV>
    static const std::uint32_t* Run(const SamplerSource& source, const TexelCoordinates& c, std::uint32_t* out,
                                    int count) {
        // With a step of exactly one texel in x and none in y, the fractions stay the same for the
        // whole span, so a and b are worked out once and only the column moves.
        const std::int64_t roundedX = c.x + WeightHalf;
        const std::int64_t roundedY = c.y + WeightHalf;
        const auto a =
            static_cast<std::uint32_t>(roundedX >> (PositionFractionBits - TexelFractionBits)) & (TexelFractionOne - 1);
        const auto b =
            static_cast<std::uint32_t>(roundedY >> (PositionFractionBits - TexelFractionBits)) & (TexelFractionOne - 1);
        const std::int32_t top = WholeTexels(roundedY);
        // The two rows need not be neighbours in memory: at the bottom of the level a wrapping V
        // takes row 0 as the second, and a clamped one takes the same row twice.
        const std::uint32_t* row0 = source.texels + AddressV::Index(top, source.height) * source.width;
        const std::uint32_t* row1 = source.texels + AddressV::Index(top + 1, source.height) * source.width;
        const std::int32_t left = WholeTexels(roundedX);
        const RowBlendFunction blendRows = FastestRowBlend();
        int i = 0;
        while (i < count) {
            // Found afresh for each stretch, so a span may go round the row more than once. With
            // width 8, left 6 and count 5, the loop blends one pixel at column 6, one across the
            // seam and three from column 0.
            const std::int32_t column = AddressU::Index(left + i, source.width);
            // Pixels whose two columns lie side by side, short of the row's end.
            const int beside = count - i < source.width - 1 - column ? count - i : source.width - 1 - column;
            // blendRows reads one texel beyond its count; ending the stretch at width - 1 keeps
            // that texel inside the row.
            if (beside > 0) {
                blendRows(row0 + column, row1 + column, a, b, source.alphaFill, out + i, beside);
                i += beside;
                continue;
            }
            // At the seam the column is the row's last and its neighbour the first. A level one
            // texel wide comes here for each pixel, with both columns 0.
            const std::int32_t next = AddressU::Index(left + i + 1, source.width);
            out[i] = BlendBilinear(row0[column], row0[next], row1[column], row1[next], a, b) | source.alphaFill;
            ++i;
        }
        return out;
    }
};

// The span loop for one filter and one pair of address modes, fixed at compile time so that the
// loop holds no switch on them. The returned pointer is out, or the texture's row when a
// point-sampled run is read in place.
template <class Filter, class AddressU, class AddressV>
const std::uint32_t* Sample(const SamplerSource& source, const TexelCoordinates& c, std::uint32_t* out, int count) {
    // Spans without a constant step bring a position for each pixel in xs and ys.
    if (!c.stepped) {
        for (int i = 0; i < count; ++i) out[i] = Filter::template Texel<AddressU, AddressV>(source, c.xs[i], c.ys[i]);
        return out;
    }
    // Run goes back to column 0 at the row's end and uses its row index unchecked, so it needs a
    // wrapping U and a V that cannot give -1. The types settle that at compile time; the step is
    // tested for each span.
    if constexpr (AddressU::Wraps && !AddressV::Borders) {
        if (c.dx == OneTexel && c.dy == 0) return Filter::template Run<AddressU, AddressV>(source, c, out, count);
    }
    // Positions are integers in fixed point, so the repeated additions bring no rounding error
    // beyond the one already in dx and dy.
    std::int64_t x = c.x;
    std::int64_t y = c.y;
    for (int i = 0; i < count; ++i) {
        out[i] = Filter::template Texel<AddressU, AddressV>(source, x, y);
        x += c.dx;
        y += c.dy;
    }
    return out;
}

// Hands `pick` the address mode of one side as a value of its type. Wrapping a
// power-of-two side is a mask; its smaller levels are powers of two too.
template <class Pick>
SampleFunction ForAddressMode(D3DTEXTUREADDRESS mode, std::int32_t side, Pick pick) {
    // The cases pass empty objects, of which only the type matters. Modes without a case,
    // D3DTADDRESS_WRAP among them, wrap.
    switch (mode) {
        case D3DTADDRESS_CLAMP:
            return pick(ClampToEdge{});
        case D3DTADDRESS_MIRROR:
            return pick(Mirror{});
        case D3DTADDRESS_MIRRORONCE:
            return pick(MirrorOnce{});
        case D3DTADDRESS_BORDER:
            return pick(Border{});
        default:
            // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4, so a side of 6
            // needs the remainder.
            if ((side & (side - 1)) == 0) return pick(WrapPowerOfTwo{});
            return pick(WrapAnySize{});
    }
}

template <class Filter>
SampleFunction WithAddressModes(D3DTEXTUREADDRESS modeU, D3DTEXTUREADDRESS modeV, const SamplerSource& source) {
    // The outer call fixes the type for U and the inner one the type for V. With six address types
    // a side, each filter is built into 36 versions of Sample.
    return ForAddressMode(modeU, source.width, [&](auto addressU) {
        return ForAddressMode(modeV, source.height, [](auto addressV) -> SampleFunction {
            return Sample<Filter, decltype(addressU), decltype(addressV)>;
        });
    });
}

// Channel operations on one byte of each argument; results are rounded to the nearest
// byte and saturated.
struct SelectFirst {
    // The operations share this signature, so PerChannel can take each as a template argument and
    // needs no call through a pointer for each byte.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t) { return a; }
};
struct SelectSecond {
    static std::uint32_t Apply(std::uint32_t, std::uint32_t b) { return b; }
};
// round(v / 255) for v in 0 .. 255 * 255, without a division.
std::uint32_t DivideBy255(std::uint32_t v) {
    // Adding t / 256 makes up for dividing by 256 in place of 255: v = 20000 gives t = 20128, then
    // 20206 >> 8 = 78, where 20000 / 255 is 78.4. The largest v, 65025, reaches 65407 on the way,
    // so the same steps fit the unsigned 16-bit lanes of ModulateFour.
    const std::uint32_t t = v + 128;
    return (t + (t >> 8)) >> 8;
}

struct Modulate {
    // 255 stands for 1, so 255 times b gives back exactly b.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) { return DivideBy255(a * b); }
};
template <std::uint32_t Scale>
struct ModulateScaled {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
        // Scaling comes before the single rounding: at scale 2, 128 and 128 give (32768 + 127) /
        // 255 = 129, while doubling the rounded 64 would give 128. The product can reach 4 *
        // 65025, outside the range of DivideBy255.
        const std::uint32_t rounded = (Scale * a * b + 127) / 255;
        return rounded < 255 ? rounded : 255;
    }
};
struct Add {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) { return a + b < 255 ? a + b : 255; }
};
struct AddSigned {
    // a + b - 0.5, where 0.5 is 127.5 / 255; the half rounds up.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
        // 100 and 50 give 22.5, which becomes 150 - 127 = 23. The sum is signed because small
        // arguments take it below zero before the clamp.
        const std::int32_t sum = static_cast<std::int32_t>(a + b) - 127;
        return static_cast<std::uint32_t>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
    }
};
struct AddSignedDoubled {
    // 2 (a + b - 0.5), where 0.5 is 127.5 / 255: exact in bytes.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
        // 100 and 50 give 300 - 255 = 45, twice the unrounded 22.5.
        const std::int32_t sum = 2 * static_cast<std::int32_t>(a + b) - 255;
        return static_cast<std::uint32_t>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
    }
};
struct Subtract {
    // Compared first, since the unsigned difference would wrap round instead of going below zero.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }
};

template <class Operation>
void PerChannel(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    // The four channels are treated alike, so byte order plays no part. out may be the same span
    // as a or b, as each byte is read before it is written.
    const auto* bytesA = reinterpret_cast<const std::uint8_t*>(a);
    const auto* bytesB = reinterpret_cast<const std::uint8_t*>(b);
    auto* bytesOut = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) {
        bytesOut[i] = static_cast<std::uint8_t>(Operation::Apply(bytesA[i], bytesB[i]));
    }
}

// 4 * sum((a - 0.5)(b - 0.5)) over red, green and blue with channels c / 255 is
// sum((2a - 255)(2b - 255)) / 255 in bytes; saturated and written to all four channels.
void DotProduct3(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        std::int32_t sum = 0;
        // Shifts of 0, 8 and 16 take blue, green and red; alpha has no part in the sum.
        for (int shift = 0; shift < 24; shift += 8) {
            // The centred value is odd and runs from -255 to 255: 127 becomes -1 and 128 becomes
            // 1, so no byte stands for exactly zero.
            const std::int32_t ca = static_cast<std::int32_t>((a[i] >> shift) & 0xFF) * 2 - 255;
            const std::int32_t cb = static_cast<std::int32_t>((b[i] >> shift) & 0xFF) * 2 - 255;
            sum += ca * cb;
        }
        // Sums up to zero are cut off first, because adding 127 rounds to the nearest only for
        // positive ones. Two white texels reach 3 * 65025 = 195075, which is 765 and saturates.
        const std::int32_t rounded = sum <= 0 ? 0 : (sum + 127) / 255;
        const std::uint32_t value = static_cast<std::uint32_t>(rounded < 255 ? rounded : 255);
        // The multiply copies the byte into each of the four channels.
        out[i] = value * 0x01010101u;
    }
}

// The dot product against one colour k is linear in a: sum(a * 2(2k - 255)) - 255 *
// sum(2k - 255). The weights (blue, green, red) fit 16-bit lanes.
struct DotWithColourTerms {
    std::int16_t weight[3];
    // The whole sum when a is black. It can reach 195075 either way, hence 32 bits.
    std::int32_t offset;
};

DotWithColourTerms TermsOfDotWith(std::uint32_t colour) {
    DotWithColourTerms terms{};
    for (int c = 0; c < 3; ++c) {
        // For a channel of 255, centred is 255, the weight 510 and its share of the offset -65025.
        // A byte of 200 then gives 102000 - 65025 = 36975, the same as (400 - 255) * 255.
        const std::int32_t centred = static_cast<std::int32_t>((colour >> (8 * c)) & 0xFF) * 2 - 255;
        terms.weight[c] = static_cast<std::int16_t>(2 * centred);
        terms.offset -= 255 * centred;
    }
    return terms;
}

// With the same rounding and saturation as DotProduct3.
void DotProduct3WithColourLoop(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count) {
    // The colour is taken apart once for the span, which leaves three multiplies a pixel and no
    // centring of a.
    const DotWithColourTerms terms = TermsOfDotWith(colour);
    for (int i = 0; i < count; ++i) {
        const std::int32_t sum = static_cast<std::int32_t>(a[i] & 0xFF) * terms.weight[0] +
                                 static_cast<std::int32_t>((a[i] >> 8) & 0xFF) * terms.weight[1] +
                                 static_cast<std::int32_t>((a[i] >> 16) & 0xFF) * terms.weight[2] + terms.offset;
        const std::int32_t rounded = sum <= 0 ? 0 : (sum + 127) / 255;
        out[i] = static_cast<std::uint32_t>(rounded < 255 ? rounded : 255) * 0x01010101u;
    }
}

#if defined(__SSE2__)
// Four pixels at a time; the last few go through the portable loop.
template <class Operation, __m128i (*Vector)(__m128i, __m128i)>
void PerChannelFour(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    // Vector must give the same bytes as Operation, or the last pixels of a span would differ from
    // those before them.
    int i = 0;
    for (; i + 4 <= count; i += 4) StoreFour(out + i, Vector(LoadFour(a + i), LoadFour(b + i)));
    PerChannel<Operation>(a + i, b + i, out + i, count - i);
}

__m128i ModulateFour(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // The steps of DivideBy255 on eight channels. Values go above 32767 here, so the shifts have
    // to be logical: an arithmetic one would take them for negative.
    const auto modulate = [&](__m128i x, __m128i y) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    return _mm_packus_epi16(modulate(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                            modulate(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
}
__m128i AddFour(__m128i a, __m128i b) {
    // The saturating byte addition stops at 255, as Add does.
    return _mm_adds_epu8(a, b);
}
__m128i SubtractFour(__m128i a, __m128i b) {
    // Stops at zero, as Subtract does.
    return _mm_subs_epu8(a, b);
}
__m128i SelectFirstFour(__m128i a, __m128i) {
    // Keeps the two-argument form that PerChannelFour requires, which makes selecting a plain copy
    // of a.
    return a;
}
__m128i SelectSecondFour(__m128i, __m128i b) {
    return b;
}

void DotProduct3Four(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    // Alpha lanes out, so each pixel's multiply-add pairs sum blue + green and red.
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128 byOneOver255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const auto centred = [&](__m128i bytes) { return _mm_sub_epi16(_mm_slli_epi16(bytes, 1), full); };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i va = LoadFour(a + i);
        const __m128i vb = LoadFour(b + i);
        // Masking b alone is enough, as a zero on one side clears the product. Each pixel leaves
        // two sums: blue plus green, and red plus nothing.
        const __m128i sums01 = _mm_madd_epi16(centred(_mm_unpacklo_epi8(va, zero)),
                                              _mm_and_si128(centred(_mm_unpacklo_epi8(vb, zero)), colourLanes));
        const __m128i sums23 = _mm_madd_epi16(centred(_mm_unpackhi_epi8(va, zero)),
                                              _mm_and_si128(centred(_mm_unpackhi_epi8(vb, zero)), colourLanes));
        // The float shuffle only moves 32-bit lanes and does no arithmetic: even gathers the blue
        // and green sums of the four pixels in order, odd the red ones.
        const __m128 even = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 odd = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(3, 1, 3, 1));
        // No sum exceeds 195075 in size, so its conversion to float is exact.
        const __m128i sums = _mm_add_epi32(_mm_castps_si128(even), _mm_castps_si128(odd));
        // sum / 255 has no halves, so a float multiply rounds it exactly; the packs
        // saturate below 0 and above 255.
        const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sums), byOneOver255), half));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), zero);
        // The four results sit in the lowest four bytes. Doubling the bytes and then the 16-bit
        // pairs spreads each over its own pixel, the counterpart of the multiply by 0x01010101.
        const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
        StoreFour(out + i, _mm_unpacklo_epi16(pairs, pairs));
    }
    DotProduct3(a + i, b + i, out + i, count - i);
}

void DotProduct3WithColourFour(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count) {
    const DotWithColourTerms terms = TermsOfDotWith(colour);
    const std::int16_t* weight = terms.weight;
    const __m128i zero = _mm_setzero_si128();
    // The arguments run from the highest lane down, so weight[0] meets the blue byte, and the zero
    // weights drop alpha.
    const __m128i weights = _mm_set_epi16(0, weight[2], weight[1], weight[0], 0, weight[2], weight[1], weight[0]);
    const __m128i offsets = _mm_set1_epi32(terms.offset);
    const __m128 byOneOver255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i va = LoadFour(a + i);
        const __m128i sums01 = _mm_madd_epi16(_mm_unpacklo_epi8(va, zero), weights);
        const __m128i sums23 = _mm_madd_epi16(_mm_unpackhi_epi8(va, zero), weights);
        const __m128 even = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 odd = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(3, 1, 3, 1));
        // The offset goes in after a pixel's two partial sums are joined; added to sums01 and
        // sums23 it would count twice.
        const __m128i sums = _mm_add_epi32(_mm_add_epi32(_mm_castps_si128(even), _mm_castps_si128(odd)), offsets);
        // Adding a half and truncating rounds positive values to the nearest. Negative ones end at
        // zero or below, and the unsigned pack makes them 0.
        const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sums), byOneOver255), half));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), zero);
        const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
        StoreFour(out + i, _mm_unpacklo_epi16(pairs, pairs));
    }
    DotProduct3WithColourLoop(a + i, colour, out + i, count - i);
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) void ModulateEight(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                                                   int count) {
    // The unpacks and the pack all work within 128-bit halves, so the pack undoes the split and
    // the pixels keep their order. The arithmetic is that of ModulateFour.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        __m256i low =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero)), half);
        __m256i high =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero)), half);
        low = _mm256_srli_epi16(_mm256_add_epi16(low, _mm256_srli_epi16(low, 8)), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(high, 8)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    // The SSE2 code that finishes the span must not find the upper halves in use.
    _mm256_zeroupper();
    PerChannelFour<Modulate, ModulateFour>(a + i, b + i, out + i, count - i);
}

__attribute__((target("avx2"))) void DotProduct3WithColourEight(const std::uint32_t* a, std::uint32_t colour,
                                                                std::uint32_t* out, int count) {
    const DotWithColourTerms terms = TermsOfDotWith(colour);
    const std::int16_t* weight = terms.weight;
    const __m256i zero = _mm256_setzero_si256();
    // The same weights for four pixels, as each unpack below yields four widened pixels, two in
    // each half.
    const __m256i weights = _mm256_set_epi16(0, weight[2], weight[1], weight[0], 0, weight[2], weight[1], weight[0], 0,
                                             weight[2], weight[1], weight[0], 0, weight[2], weight[1], weight[0]);
    const __m256i offsets = _mm256_set1_epi32(terms.offset);
    const __m256 byOneOver255 = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i sumsA = _mm256_madd_epi16(_mm256_unpacklo_epi8(va, zero), weights);
        const __m256i sumsB = _mm256_madd_epi16(_mm256_unpackhi_epi8(va, zero), weights);
        // Within the halves the shuffles leave pixels 0 to 3 below and 4 to 7 above, already in
        // order for the byte spreading that follows.
        const __m256 even =
            _mm256_shuffle_ps(_mm256_castsi256_ps(sumsA), _mm256_castsi256_ps(sumsB), _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 odd =
            _mm256_shuffle_ps(_mm256_castsi256_ps(sumsA), _mm256_castsi256_ps(sumsB), _MM_SHUFFLE(3, 1, 3, 1));
        const __m256i sums =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_castps_si256(even), _mm256_castps_si256(odd)), offsets);
        const __m256i rounded =
            _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(sums), byOneOver255), half));
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(rounded, rounded), zero);
        const __m256i pairs = _mm256_unpacklo_epi8(bytes, bytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_unpacklo_epi16(pairs, pairs));
    }
    // The SSE2 code that finishes the span must not find the upper halves in use.
    _mm256_zeroupper();
    DotProduct3WithColourFour(a + i, colour, out + i, count - i);
}
#endif

void Complement(const std::uint32_t* in, std::uint32_t* out, int count) {
    // Inverting the bits turns each byte c into 255 - c, which is one minus the channel.
    for (int i = 0; i < count; ++i) out[i] = ~in[i];
}
void ReplicateAlpha(const std::uint32_t* in, std::uint32_t* out, int count) {
    // The alpha byte fills all four channels: 0x80112233 becomes 0x80808080.
    for (int i = 0; i < count; ++i) out[i] = (in[i] >> 24) * 0x01010101u;
}
void ComplementReplicatedAlpha(const std::uint32_t* in, std::uint32_t* out, int count) {
    // One minus alpha in all four channels: 0x80112233 becomes 0x7F7F7F7F.
    for (int i = 0; i < count; ++i) out[i] = ~((in[i] >> 24) * 0x01010101u);
}

// The factor functions share one signature so that BlendFactorFor can return each of them; this
// one reads neither span.
template <std::uint32_t Word>
void ConstantFactor(const std::uint32_t*, const std::uint32_t*, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = Word;
}
void SourceColourFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    // A plain copy, so out must not overlap source.
    std::memcpy(out, source, std::size_t(count) * sizeof *out);
}
void InverseSourceColourFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    Complement(source, out, count);
}
void SourceAlphaFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    ReplicateAlpha(source, out, count);
}
void InverseSourceAlphaFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    ComplementReplicatedAlpha(source, out, count);
}
// The target has no alpha channel: its alpha reads as 1.
void DestinationColourFactor(const std::uint32_t*, const std::uint32_t* destination, std::uint32_t* out, int count) {
    // The OR overrides whatever the top byte of the row holds, so the factor does not depend on
    // it.
    for (int i = 0; i < count; ++i) out[i] = destination[i] | 0xFF000000u;
}
void InverseDestinationColourFactor(const std::uint32_t*, const std::uint32_t* destination, std::uint32_t* out,
                                    int count) {
    // Alpha comes out as 0, one minus the 1 it reads as.
    for (int i = 0; i < count; ++i) out[i] = ~(destination[i] | 0xFF000000u);
}

}  // namespace

// Filters other than D3DTEXF_LINEAR sample single texels. In wrap mode the sides of source choose
// between mask and remainder, so a function chosen for power-of-two sides must not be given a
// source with other sides.
SampleFunction SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                          const SamplerSource& source) {
    if (filter == D3DTEXF_LINEAR) return WithAddressModes<LinearFilter>(addressU, addressV, source);
    return WithAddressModes<PointFilter>(addressU, addressV, source);
}

std::uint32_t BlendBilinearPortable(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                                    std::uint32_t a, std::uint32_t b) {
    // The four weights add up to 2^14, so blending four equal texels gives that texel back
    // unchanged.
    const std::uint64_t w00 = (TexelFractionOne - a) * (TexelFractionOne - b);
    const std::uint64_t w10 = a * (TexelFractionOne - b);
    const std::uint64_t w01 = (TexelFractionOne - a) * b;
    const std::uint64_t w11 = a * b;
    // Two channels a word, 32 bits apart: blue and red, then green and alpha. A lane's
    // sum stays below 255 * 2^14.
    const auto blueRed = [](std::uint32_t t) {
        return std::uint64_t{t & 0xFFu} | (std::uint64_t{t & 0xFF0000u} << 16);
    };
    const auto greenAlpha = [](std::uint32_t t) {
        return std::uint64_t{(t >> 8) & 0xFFu} | (std::uint64_t{t & 0xFF000000u} << 8);
    };
    constexpr int shift = 2 * TexelFractionBits;
    // One half in each of the two lanes, so a single addition rounds both channels.
    constexpr std::uint64_t half = (std::uint64_t{1} << (shift - 1)) * 0x0000000100000001ull;
    const std::uint64_t br =
        (blueRed(t00) * w00 + blueRed(t10) * w10 + blueRed(t01) * w01 + blueRed(t11) * w11 + half) >> shift;
    const std::uint64_t ga =
        (greenAlpha(t00) * w00 + greenAlpha(t10) * w10 + greenAlpha(t01) * w01 + greenAlpha(t11) * w11 + half) >> shift;
    // The shift slides the upper lane's low bits down into bits 18 to 31, above the lower lane's
    // byte, and the masks drop them.
    return static_cast<std::uint32_t>((br & 0xFF) | ((ga & 0xFF) << 8) | (((br >> 32) & 0xFF) << 16) |
                                      (((ga >> 32) & 0xFF) << 24));
}

// With a = 64 and b = 0 the two upper weights are 8192 each: channels 100 and 201 sum to 2465792,
// and (2465792 + 8192) >> 14 is 151. The row blends must agree with this to the bit, since one
// span can mix both.
std::uint32_t BlendBilinear(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11, std::uint32_t a,
                            std::uint32_t b) {
#if defined(__SSE2__)
    // Channels widen to 16 bits with each upper texel beside its right neighbour (and
    // likewise the lower pair), so one multiply-add weighs a pair into 32-bit sums.
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t00)), _mm_cvtsi32_si128(static_cast<int>(t10))), zero);
    const __m128i lower = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t01)), _mm_cvtsi32_si128(static_cast<int>(t11))), zero);
    const __m128i upperWeights = _mm_set1_epi32(static_cast<int>(UpperWeights(a, b)));
    const __m128i lowerWeights = _mm_set1_epi32(static_cast<int>(LowerWeights(a, b)));
    constexpr int shift = 2 * TexelFractionBits;
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(upper, upperWeights), _mm_madd_epi16(lower, lowerWeights));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (shift - 1))), shift);
    // Packing the register with itself leaves the four channels in its lowest 32 bits, the only
    // part read.
    sum = _mm_packs_epi32(sum, sum);
    sum = _mm_packus_epi16(sum, sum);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
#else
    return BlendBilinearPortable(t00, t10, t01, t11, a, b);
#endif
}

// Null means that no two-argument kernel exists for the operation, so the result must be tested
// before it is called.
CombineFunction PortableCombineFor(D3DTEXTUREOP op) {
    switch (op) {
        case D3DTOP_SELECTARG1:
            return PerChannel<SelectFirst>;
        case D3DTOP_SELECTARG2:
            return PerChannel<SelectSecond>;
        case D3DTOP_MODULATE:
            return PerChannel<Modulate>;
        case D3DTOP_MODULATE2X:
            return PerChannel<ModulateScaled<2>>;
        case D3DTOP_MODULATE4X:
            return PerChannel<ModulateScaled<4>>;
        case D3DTOP_ADD:
            return PerChannel<Add>;
        case D3DTOP_ADDSIGNED:
            return PerChannel<AddSigned>;
        case D3DTOP_ADDSIGNED2X:
            return PerChannel<AddSignedDoubled>;
        case D3DTOP_SUBTRACT:
            return PerChannel<Subtract>;
        case D3DTOP_DOTPRODUCT3:
            return DotProduct3;
        default:
            return nullptr;
    }
}

void MultiplyAdd(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out,
                 int count) {
    const auto* bx = reinterpret_cast<const std::uint8_t*>(x);
    const auto* by = reinterpret_cast<const std::uint8_t*>(y);
    const auto* bz = reinterpret_cast<const std::uint8_t*>(z);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) {
        // The product is rounded before x is added, and the sum, at most 510, is cut at 255. With
        // x = 100, y = 200 and z = 100 it is 100 + 78 = 178.
        const std::uint32_t sum = bx[i] + DivideBy255(std::uint32_t{by[i]} * bz[i]);
        o[i] = static_cast<std::uint8_t>(sum < 255 ? sum : 255);
    }
}

void Lerp(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out, int count) {
    const auto* bx = reinterpret_cast<const std::uint8_t*>(x);
    const auto* by = reinterpret_cast<const std::uint8_t*>(y);
    const auto* bz = reinterpret_cast<const std::uint8_t*>(z);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) {
        // x weighs y against z. The weights x and 255 - x add up to 255, which keeps the sum in
        // the range of DivideBy255 with a single rounding: x = 64, y = 200 and z = 100 give 31900,
        // which becomes 125.
        o[i] = static_cast<std::uint8_t>(DivideBy255(std::uint32_t{bx[i]} * by[i] + (255u - bx[i]) * bz[i]));
    }
}

// Makes the one-pixel loop callable from outside the unnamed namespace, whatever the processor
// offers.
void DotProduct3WithColourPortable(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count) {
    DotProduct3WithColourLoop(a, colour, out, count);
}

// Returns a pointer, so a caller can choose once and use it for many spans.
DotWithColourFunction DotProduct3WithColourFor() {
#if defined(__x86_64__)
    return HasAvx2() ? DotProduct3WithColourEight : DotProduct3WithColourFour;
#elif defined(__SSE2__)
    return DotProduct3WithColourFour;
#else
    return DotProduct3WithColourLoop;
#endif
}

// A vector version where there is one, otherwise the portable loop. The scaled modulations and the
// signed additions leave the switch and end in PortableCombineFor, whose null for other operations
// is passed on.
CombineFunction CombineFor(D3DTEXTUREOP op) {
#if defined(__SSE2__)
    switch (op) {
        case D3DTOP_SELECTARG1:
            return PerChannelFour<SelectFirst, SelectFirstFour>;
        case D3DTOP_SELECTARG2:
            return PerChannelFour<SelectSecond, SelectSecondFour>;
#if defined(__x86_64__)
        case D3DTOP_MODULATE:
            return HasAvx2() ? ModulateEight : PerChannelFour<Modulate, ModulateFour>;
#else
        case D3DTOP_MODULATE:
            return PerChannelFour<Modulate, ModulateFour>;
#endif
        case D3DTOP_ADD:
            return PerChannelFour<Add, AddFour>;
        case D3DTOP_SUBTRACT:
            return PerChannelFour<Subtract, SubtractFour>;
        case D3DTOP_DOTPRODUCT3:
            return DotProduct3Four;
        default:
            break;
    }
#endif
    return PortableCombineFor(op);
}

ModifyFunction ModifierFor(DWORD argument) {
    const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
    const bool replicate = (argument & D3DTA_ALPHAREPLICATE) != 0;
    // Both flags together have to be tested first, or one of the single tests below would return
    // and lose the other flag.
    if (complement && replicate) return ComplementReplicatedAlpha;
    if (complement) return Complement;
    if (replicate) return ReplicateAlpha;
    // Neither flag is set, so the argument needs no change and no scratch span.
    return nullptr;
}

FactorFunction BlendFactorFor(D3DBLEND factor) {
    // Factors are bytes in which 255 is 1, the form BlendWithFactors multiplies by. A factor
    // without a case gives null.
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
        // Both products are added before one rounding: 200 * 128 + 100 * 127 = 38300, and 38427 /
        // 255 is 150. The sum can reach twice 255 * 255, beyond the range of DivideBy255, hence
        // the true division and the clamp.
        const std::uint32_t rounded = (std::uint32_t{s[i]} * fs[i] + std::uint32_t{d[i]} * fd[i] + 127) / 255;
        o[i] = static_cast<std::uint8_t>(rounded < 255 ? rounded : 255);
    }
}

// The addition runs over alpha as well, and MergeAlpha then puts back the colour's own. out must
// therefore not be the colour span: its alpha would be overwritten before it is read again.
void AddSpecular(const std::uint32_t* colour, const std::uint32_t* specular, std::uint32_t* out, int count) {
    CombineFor(D3DTOP_ADD)(colour, specular, out, count);
    MergeAlpha(colour, out, count);
}

// out is read as well as written: its colour channels must be in place beforehand, and only the
// top byte of each word is replaced.
void MergeAlpha(const std::uint32_t* alphaSource, std::uint32_t* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        // andnot inverts its first operand, so it keeps the colour bits of out and clears the
        // alpha.
        const __m128i merged =
            _mm_or_si128(_mm_andnot_si128(alpha, LoadFour(out + i)), _mm_and_si128(alpha, LoadFour(alphaSource + i)));
        StoreFour(out + i, merged);
    }
#endif
    for (; i < count; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (alphaSource[i] & 0xFF000000u);
}

namespace {

template <D3DCMPFUNC Comparison>
bool Passes(std::uint32_t alpha, std::uint32_t reference) {
    if constexpr (Comparison == D3DCMP_LESS) return alpha < reference;
    if constexpr (Comparison == D3DCMP_EQUAL) return alpha == reference;
    if constexpr (Comparison == D3DCMP_LESSEQUAL) return alpha <= reference;
    if constexpr (Comparison == D3DCMP_GREATER) return alpha > reference;
    if constexpr (Comparison == D3DCMP_NOTEQUAL) return alpha != reference;
    if constexpr (Comparison == D3DCMP_GREATEREQUAL) return alpha >= reference;
    // Reached for the two comparisons without a line above: true for D3DCMP_ALWAYS, false for
    // D3DCMP_NEVER.
    return Comparison == D3DCMP_ALWAYS;
}

template <D3DCMPFUNC Comparison>
void StoreAlphaTested(const std::uint32_t* tested, std::uint32_t reference, const std::uint32_t* colour,
                      std::uint32_t* row, int count, std::uint32_t mask) {
    for (int i = 0; i < count; ++i) {
        // Bits set in mask come from colour and the others stay as they are in row; a pixel that
        // fails is not written. The tested alpha is passed apart from colour, so the two may be
        // different spans.
        if (Passes<Comparison>(tested[i] >> 24, reference)) row[i] = (colour[i] & mask) | (row[i] & ~mask);
    }
}

}  // namespace

AlphaTestedStoreFunction AlphaTestedStoreFor(D3DCMPFUNC comparison) {
    // The comparison becomes part of the function, which spares the loop a switch for each pixel.
    // A value without a case stores each pixel, as D3DCMP_ALWAYS does.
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
    // With mask 0x0000FF00 only green is written; blue, red and the top byte keep what the row
    // held.
    for (int i = 0; i < count; ++i) row[i] = (colour[i] & mask) | (row[i] & ~mask);
}

void FillPixels(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
    // A pixel of four equal bytes (black, for one) is a byte fill.
    if (value == (value & 0xFFu) * 0x01010101u) {
        // count is in pixels while memset takes bytes. 0x80808080 is filled this way; 0xFF000000
        // is not, as its bytes differ.
        std::memset(pixels, static_cast<int>(value & 0xFFu), count * sizeof *pixels);
        return;
    }
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 4 <= count; i += 4) StoreFour(pixels + i, four);
#endif
    // Finishes the last three pixels at most, or fills all of them where there is no SSE2.
    for (; i < count; ++i) pixels[i] = value;
}
