// The sampling kernels: address modes, texel fetch, point and bilinear filtering of
// whole spans. The bilinear blend comes in a portable form and 128-bit and 256-bit
// vector forms; each kernel set instantiates the filters with its own.
#include "platform/softgpu/SamplingKernels.h"

namespace {

constexpr std::int64_t PositionHalf = std::int64_t{1} << (PositionFractionBits - 1);
// Half a weight step: positions round to the nearest 1/128 texel before filtering.
constexpr std::int64_t WeightHalf = std::int64_t{1} << (PositionFractionBits - TexelFractionBits - 1);
constexpr std::int64_t OneTexel = std::int64_t{1} << PositionFractionBits;

std::int32_t WholeTexels(std::int64_t position) {
    return static_cast<std::int32_t>(position >> PositionFractionBits);
}

// Address modes: a texel index of any value to one inside the level, or -1 for the
// border colour.
struct WrapPowerOfTwo {
    static constexpr bool Wraps = true;
    static constexpr bool Borders = false;
    static std::int32_t Index(std::int32_t i, std::int32_t size) { return i & (size - 1); }
};
struct WrapAnySize {
    static constexpr bool Wraps = true;
    static constexpr bool Borders = false;
    static std::int32_t Index(std::int32_t i, std::int32_t size) {
        const std::int32_t rest = i % size;
        return rest < 0 ? rest + size : rest;
    }
};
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
        const std::int32_t rest = WrapAnySize::Index(i, 2 * size);
        return rest < size ? rest : 2 * size - 1 - rest;
    }
};
// Mirrored once about zero, clamped beyond: texel -1 is texel 0, -2 texel 1.
struct MirrorOnce {
    static constexpr bool Wraps = false;
    static constexpr bool Borders = false;
    static std::int32_t Index(std::int32_t i, std::int32_t size) {
        return ClampToEdge::Index(i < 0 ? -1 - i : i, size);
    }
};
struct Border {
    static constexpr bool Wraps = false;
    static constexpr bool Borders = true;
    static std::int32_t Index(std::int32_t i, std::int32_t size) { return i >= 0 && i < size ? i : -1; }
};

// The texel at a column and row the address modes gave; -1 in either reads the border
// colour.
template <class AddressU, class AddressV>
std::uint32_t Fetch(const SamplerSource& source, std::int32_t column, std::int32_t row) {
    if constexpr (AddressU::Borders || AddressV::Borders) {
        if (column < 0 || row < 0) return source.border;
    }
    return source.texels[row * source.width + column];
}

// Where bilinear filtering reads for a position: the upper-left texel of the four and
// the weights a, b of the right column and the lower row. Positions round to the
// nearest 1/128 texel first.
struct BilinearCorner {
    std::int32_t left;
    std::int32_t top;
    std::uint32_t a;
    std::uint32_t b;
};

BilinearCorner BilinearCornerOf(std::int64_t x, std::int64_t y) {
    const std::int64_t roundedX = x + WeightHalf;
    const std::int64_t roundedY = y + WeightHalf;
    constexpr int weightShift = PositionFractionBits - TexelFractionBits;
    return BilinearCorner{WholeTexels(roundedX), WholeTexels(roundedY),
                          static_cast<std::uint32_t>(roundedX >> weightShift) & (TexelFractionOne - 1),
                          static_cast<std::uint32_t>(roundedY >> weightShift) & (TexelFractionOne - 1)};
}

// Pixels whose texel pairs lie side by side, with the same weights a and b: pixel k
// from columns k and k + 1 of the two rows, one texel at a time.
template <BlendBilinearFunction Blend>
void BlendRowsOneByOne(const std::uint32_t* row0, const std::uint32_t* row1, std::uint32_t a, std::uint32_t b,
                       std::uint32_t alphaFill, std::uint32_t* out, int count) {
    for (int k = 0; k < count; ++k) out[k] = Blend(row0[k], row0[k + 1], row1[k], row1[k + 1], a, b) | alphaFill;
}

#if defined(QUILLMERE_VECTOR128)
// The weights of the left and right texel of the upper and the lower row, packed two
// to a word with the left one low, as the multiply-adds take them.
std::uint32_t UpperWeights(std::uint32_t a, std::uint32_t b) {
    return ((TexelFractionOne - a) * (TexelFractionOne - b)) | (a * (TexelFractionOne - b)) << 16;
}
std::uint32_t LowerWeights(std::uint32_t a, std::uint32_t b) {
    return ((TexelFractionOne - a) * b) | (a * b) << 16;
}
// Four pixels at a time: each texel is paired with its right neighbour channel by
// channel, and one multiply-add weighs a pair.
void BlendRowsVector128(const std::uint32_t* row0, const std::uint32_t* row1, std::uint32_t a, std::uint32_t b,
                   std::uint32_t alphaFill, std::uint32_t* out, int count) {
    const __m128i upperPair = _mm_set1_epi32(static_cast<int>(UpperWeights(a, b)));
    const __m128i lowerPair = _mm_set1_epi32(static_cast<int>(LowerWeights(a, b)));
    const __m128i half = _mm_set1_epi32(1 << (2 * TexelFractionBits - 1));
    const __m128i fill = _mm_set1_epi32(static_cast<int>(alphaFill));
    const __m128i zero = _mm_setzero_si128();
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i upperLeft = LoadVector128(row0 + k);
        const __m128i upperRight = LoadVector128(row0 + k + 1);
        const __m128i lowerLeft = LoadVector128(row1 + k);
        const __m128i lowerRight = LoadVector128(row1 + k + 1);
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
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        StoreVector128(out + k, _mm_or_si128(packed, fill));
    }
    BlendRowsOneByOne<BlendBilinearVector128>(row0 + k, row1 + k, a, b, alphaFill, out + k, count - k);
}
#endif

#if defined(QUILLMERE_VECTOR256)
// The same eight pixels at a time where the processor has AVX2. Its byte and word
// interleaves work within 128-bit halves, and the packs put the pixels back in order.
QUILLMERE_VECTOR256_CODE void BlendRowsVector256(const std::uint32_t* row0, const std::uint32_t* row1, std::uint32_t a,
                                   std::uint32_t b, std::uint32_t alphaFill, std::uint32_t* out, int count) {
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
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(p0, half), shift),
                                                   _mm256_srli_epi32(_mm256_add_epi32(p1, half), shift)),
                                _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(p2, half), shift),
                                                   _mm256_srli_epi32(_mm256_add_epi32(p3, half), shift)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(packed, fill));
    }
    // The 128-bit code that finishes the span must not find the upper halves in use.
    _mm256_zeroupper();
    BlendRowsVector128(row0 + k, row1 + k, a, b, alphaFill, out + k, count - k);
}
#endif

// Point sampling takes the texel whose square holds the coordinate: floor(u * W), which
// is floor(x + 0.5) for the texel-centred x = u * W - 0.5.
struct PointFilter {
    template <class AddressU, class AddressV>
    static std::uint32_t Texel(const SamplerSource& source, std::int64_t x, std::int64_t y) {
        const std::int32_t column = AddressU::Index(WholeTexels(x + PositionHalf), source.width);
        const std::int32_t row = AddressV::Index(WholeTexels(y + PositionHalf), source.height);
        return Fetch<AddressU, AddressV>(source, column, row) | source.alphaFill;
    }

    // A span that advances one texel a pixel along a row copies the row, wrapping.
    template <class AddressU, class AddressV>
    static const std::uint32_t* Run(const SamplerSource& source, const TexelCoordinates& c, std::uint32_t* out,
                                    int count) {
        const std::int32_t row = AddressV::Index(WholeTexels(c.y + PositionHalf), source.height);
        const std::uint32_t* texels = source.texels + row * source.width;
        std::int32_t column = AddressU::Index(WholeTexels(c.x + PositionHalf), source.width);
        // Texels that need no alpha fill and do not wrap within the span are read where
        // they lie.
        if (source.alphaFill == 0 && count <= source.width - column) return texels + column;
        for (int done = 0; done < count;) {
            const int run = count - done < source.width - column ? count - done : source.width - column;
            for (int i = 0; i < run; ++i) out[done + i] = texels[column + i] | source.alphaFill;
            done += run;
            column = 0;
        }
        return out;
    }
};

// Bilinear filtering blends the four texels around x = u * W - 0.5, y = v * H - 0.5:
// columns floor(x) and floor(x) + 1 weighted by the fraction of x, rows likewise. Blend
// gives the kernel set's blend of one texel (Blend::Texel) and of a row (Blend::Rows).
template <class Blend>
struct LinearFilter {
    template <class AddressU, class AddressV>
    static std::uint32_t Texel(const SamplerSource& source, std::int64_t x, std::int64_t y) {
        const BilinearCorner corner = BilinearCornerOf(x, y);
        const std::int32_t column0 = AddressU::Index(corner.left, source.width);
        const std::int32_t column1 = AddressU::Index(corner.left + 1, source.width);
        const std::int32_t row0 = AddressV::Index(corner.top, source.height);
        const std::int32_t row1 = AddressV::Index(corner.top + 1, source.height);
        const auto texel = [&source](std::int32_t column, std::int32_t row) {
            return Fetch<AddressU, AddressV>(source, column, row);
        };
        return Blend::Texel(texel(column0, row0), texel(column1, row0), texel(column0, row1), texel(column1, row1),
                            corner.a, corner.b) |
               source.alphaFill;
    }

    // A span that advances one texel a pixel along a row keeps its weights: runs of
    // pixels blend neighbouring texels of the same two rows.
    template <class AddressU, class AddressV>
    static const std::uint32_t* Run(const SamplerSource& source, const TexelCoordinates& c, std::uint32_t* out,
                                    int count) {
        const BilinearCorner corner = BilinearCornerOf(c.x, c.y);
        const std::uint32_t* row0 = source.texels + AddressV::Index(corner.top, source.height) * source.width;
        const std::uint32_t* row1 = source.texels + AddressV::Index(corner.top + 1, source.height) * source.width;
        int i = 0;
        while (i < count) {
            const std::int32_t column = AddressU::Index(corner.left + i, source.width);
            // Pixels whose two columns lie side by side, short of the row's end.
            const int beside = count - i < source.width - 1 - column ? count - i : source.width - 1 - column;
            if (beside > 0) {
                Blend::Rows(row0 + column, row1 + column, corner.a, corner.b, source.alphaFill, out + i, beside);
                i += beside;
                continue;
            }
            const std::int32_t next = AddressU::Index(corner.left + i + 1, source.width);
            out[i] =
                Blend::Texel(row0[column], row0[next], row1[column], row1[next], corner.a, corner.b) | source.alphaFill;
            ++i;
        }
        return out;
    }
};

template <class Filter, class AddressU, class AddressV>
const std::uint32_t* Sample(const SamplerSource& source, const TexelCoordinates& c, std::uint32_t* out, int count) {
    if (!c.stepped) {
        for (int i = 0; i < count; ++i) out[i] = Filter::template Texel<AddressU, AddressV>(source, c.xs[i], c.ys[i]);
        return out;
    }
    if constexpr (AddressU::Wraps && !AddressV::Borders) {
        if (c.dx == OneTexel && c.dy == 0) return Filter::template Run<AddressU, AddressV>(source, c, out, count);
    }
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
            if ((side & (side - 1)) == 0) return pick(WrapPowerOfTwo{});
            return pick(WrapAnySize{});
    }
}

template <class Filter>
SampleFunction WithAddressModes(D3DTEXTUREADDRESS modeU, D3DTEXTUREADDRESS modeV, const SamplerSource& source) {
    return ForAddressMode(modeU, source.width, [&](auto addressU) {
        return ForAddressMode(modeV, source.height, [](auto addressV) -> SampleFunction {
            return Sample<Filter, decltype(addressU), decltype(addressV)>;
        });
    });
}

// The bilinear blends of each kernel set.
struct PortableBlend {
    static std::uint32_t Texel(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                               std::uint32_t a, std::uint32_t b) {
        return BlendBilinearPortable(t00, t10, t01, t11, a, b);
    }
    static constexpr auto Rows = BlendRowsOneByOne<BlendBilinearPortable>;
};
#if defined(QUILLMERE_VECTOR128)
struct Vector128Blend {
    static std::uint32_t Texel(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                               std::uint32_t a, std::uint32_t b) {
        return BlendBilinearVector128(t00, t10, t01, t11, a, b);
    }
    static constexpr auto Rows = BlendRowsVector128;
};
#endif
#if defined(QUILLMERE_VECTOR256)
struct Vector256Blend {
    static std::uint32_t Texel(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                               std::uint32_t a, std::uint32_t b) {
        return BlendBilinearVector128(t00, t10, t01, t11, a, b);
    }
    static constexpr auto Rows = BlendRowsVector256;
};
#endif

template <class Blend>
SampleFunction SamplerWithBlend(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                                const SamplerSource& source) {
    if (filter == D3DTEXF_LINEAR) return WithAddressModes<LinearFilter<Blend>>(addressU, addressV, source);
    return WithAddressModes<PointFilter>(addressU, addressV, source);
}

}  // namespace

std::uint32_t BlendBilinearPortable(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                                    std::uint32_t a, std::uint32_t b) {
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
    constexpr std::uint64_t half = (std::uint64_t{1} << (shift - 1)) * 0x0000000100000001ull;
    const std::uint64_t br =
        (blueRed(t00) * w00 + blueRed(t10) * w10 + blueRed(t01) * w01 + blueRed(t11) * w11 + half) >> shift;
    const std::uint64_t ga =
        (greenAlpha(t00) * w00 + greenAlpha(t10) * w10 + greenAlpha(t01) * w01 + greenAlpha(t11) * w11 + half) >> shift;
    return static_cast<std::uint32_t>((br & 0xFF) | ((ga & 0xFF) << 8) | (((br >> 32) & 0xFF) << 16) |
                                      (((ga >> 32) & 0xFF) << 24));
}

SampleFunction PortableSamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                                  const SamplerSource& source) {
    return SamplerWithBlend<PortableBlend>(filter, addressU, addressV, source);
}

#if defined(QUILLMERE_VECTOR128)
std::uint32_t BlendBilinearVector128(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                                std::uint32_t a, std::uint32_t b) {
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
    sum = _mm_packs_epi32(sum, sum);
    sum = _mm_packus_epi16(sum, sum);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
}

SampleFunction Vector128SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                                   const SamplerSource& source) {
    return SamplerWithBlend<Vector128Blend>(filter, addressU, addressV, source);
}
#endif

#if defined(QUILLMERE_VECTOR256)
SampleFunction Vector256SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                                   const SamplerSource& source) {
    return SamplerWithBlend<Vector256Blend>(filter, addressU, addressV, source);
}
#endif
