// The combining kernels: channel operations, the three-argument shapes, dot products,
// argument modifiers and the alpha merge, each portable and, where it pays, in vector forms.
#include "platform/softgpu/CombiningKernels.h"

#include "platform/softgpu/ChannelArithmetic.h"

namespace {

// Channel operations on one byte of each argument; results are rounded to the nearest
// byte and saturated.
struct SelectFirst {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t) { return a; }
};
struct SelectSecond {
    static std::uint32_t Apply(std::uint32_t, std::uint32_t b) { return b; }
};
struct Modulate {
    // 200 * 100 = 20000 gives 78 (78.43 before rounding); 255 leaves the other argument as it is.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) { return DivideBy255(a * b); }
};
// Scales before the one rounding, so the rounding error is not multiplied: 100 and 101 at scale 2
// give 20200 / 255, so 79, where doubling the rounded product 40 would give 80.
template <std::uint32_t Scale>
struct ModulateScaled {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
        // At scale 4 the product reaches 260100, beyond the range DivideBy255 is made for.
        const std::uint32_t rounded = RoundedDivideBy255(Scale * a * b);
        return rounded < 255 ? rounded : 255;
    }
};
struct Add {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) { return a + b < 255 ? a + b : 255; }
};
struct AddSigned {
    // a + b - 0.5, where 0.5 is 127.5 / 255; the half rounds up.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
        // Signed, because the sum runs from -127 to 383 and an unsigned one would wrap below zero.
        // 128 + 128 gives 129, from 128.5.
        const std::int32_t sum = static_cast<std::int32_t>(a + b) - 127;
        return static_cast<std::uint32_t>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
    }
};
struct AddSignedDoubled {
    // 2 (a + b - 0.5), where 0.5 is 127.5 / 255: exact in bytes.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
        // Runs from -255 to 765 before the clamp; 100 and 100 give 400 - 255 = 145.
        const std::int32_t sum = 2 * static_cast<std::int32_t>(a + b) - 255;
        return static_cast<std::uint32_t>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
    }
};
struct Subtract {
    // The comparison comes first because the unsigned difference would wrap when b is larger.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }
};

// Runs one operation over all four bytes of each pixel, alpha included. Each byte is read before
// the same byte of out is written, so out may be the same array as a or b.
template <class Operation>
void PerChannel(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    const auto* bytesA = reinterpret_cast<const std::uint8_t*>(a);
    const auto* bytesB = reinterpret_cast<const std::uint8_t*>(b);
    auto* bytesOut = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) {
        bytesOut[i] = static_cast<std::uint8_t>(Operation::Apply(bytesA[i], bytesB[i]));
    }
}

// The dot product against one colour k is linear in a: sum(a * 2(2k - 255)) - 255 *
// sum(2k - 255). The weights (blue, green, red) fit 16-bit lanes.
struct DotWithColourTerms {
    // Each weight is 2(2k - 255), so it lies within -510 .. 510.
    std::int16_t weight[3];
    // Reaches 195075 either way, which needs 32 bits.
    std::int32_t offset;
};

// Works out what depends on the colour alone, so that each pixel costs three products and one sum;
// the colour's alpha is ignored. For 0x00FF8080 the centred channels are 1, 1 and 255, the weights
// 2, 2 and 510 and the offset -65535. A pixel of that same colour sums to 256 + 256 + 130050 -
// 65535 = 65027, which is 1 * 1 + 1 * 1 + 255 * 255.
DotWithColourTerms TermsOfDotWith(std::uint32_t colour) {
    DotWithColourTerms terms{};
    for (int c = 0; c < 3; ++c) {
        const std::int32_t centred = static_cast<std::int32_t>((colour >> (8 * c)) & 0xFF) * 2 - 255;
        terms.weight[c] = static_cast<std::int16_t>(2 * centred);
        terms.offset -= 255 * centred;
    }
    return terms;
}

#if defined(QUILLMERE_VECTOR128)
// Four pixels at a time; the last few go through the portable loop.
template <class Operation, __m128i (*Vector)(__m128i, __m128i)>
void PerChannelVector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    int i = 0;
    // Vector must give the same bytes as Operation, or a pixel's result would depend on its place
    // in the span. With count 10 this loop does pixels 0 to 7 and the portable one the last two.
    for (; i + 4 <= count; i += 4) StoreVector128(out + i, Vector(LoadVector128(a + i), LoadVector128(b + i)));
    PerChannel<Operation>(a + i, b + i, out + i, count - i);
}

// Modulate on sixteen bytes: interleaving with zero widens them to 16-bit lanes, and the pack puts
// the two halves back in their order.
__m128i ModulateLanes(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const auto modulate = [&](__m128i x, __m128i y) {
        // No step overflows an unsigned lane: 255 * 255 + 128 = 65153, and adding its high byte,
        // 254, gives 65407. The shifts must be logical, since lanes above 32767 would count as
        // negative in an arithmetic one.
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    return _mm_packus_epi16(modulate(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                            modulate(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
}
// The unsigned saturating add stops at 255, as Add does.
__m128i AddLanes(__m128i a, __m128i b) {
    return _mm_adds_epu8(a, b);
}
// The unsigned saturating subtraction stops at 0, as Subtract does.
__m128i SubtractLanes(__m128i a, __m128i b) {
    return _mm_subs_epu8(a, b);
}
__m128i SelectFirstLanes(__m128i a, __m128i) {
    return a;
}
__m128i SelectSecondLanes(__m128i, __m128i b) {
    return b;
}

#endif

}  // namespace

// b does not affect the result, but PerChannel still reads it, so it must point to count pixels as
// well.
void SelectArg1Portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<SelectFirst>(a, b, out, count);
}
void SelectArg2Portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<SelectSecond>(a, b, out, count);
}
void ModulatePortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<Modulate>(a, b, out, count);
}
// 128 and 128 give 32768 / 255, rounded to 129, where ModulatePortable gives 64.
void Modulate2xPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<ModulateScaled<2>>(a, b, out, count);
}
void Modulate4xPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<ModulateScaled<4>>(a, b, out, count);
}
void AddPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<Add>(a, b, out, count);
}
void AddSignedPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<AddSigned>(a, b, out, count);
}
void AddSigned2xPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<AddSignedDoubled>(a, b, out, count);
}
void SubtractPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannel<Subtract>(a, b, out, count);
}

// 4 * sum((a - 0.5)(b - 0.5)) over red, green and blue with channels c / 255 is
// sum((2a - 255)(2b - 255)) / 255 in bytes; saturated and written to all four channels.
void DotProduct3Portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        std::int32_t sum = 0;
        // Stops before bits 24 to 31, so alpha takes no part in the sum.
        for (int shift = 0; shift < 24; shift += 8) {
            // Doubling keeps the half in whole numbers: 127 becomes -1 and 128 becomes 1. The
            // result is odd, so no channel value is exactly zero here.
            const std::int32_t ca = static_cast<std::int32_t>((a[i] >> shift) & 0xFF) * 2 - 255;
            const std::int32_t cb = static_cast<std::int32_t>((b[i] >> shift) & 0xFF) * 2 - 255;
            sum += ca * cb;
        }
        // Negative sums must be caught before the cast to unsigned, which would turn them into
        // huge values that saturate to 255 instead of 0.
        const std::int32_t rounded =
            sum <= 0 ? 0 : static_cast<std::int32_t>(RoundedDivideBy255(static_cast<std::uint32_t>(sum)));
        const std::uint32_t value = static_cast<std::uint32_t>(rounded < 255 ? rounded : 255);
        // The multiplication copies the byte into all four channels: 0x40 becomes 0x40404040.
        out[i] = value * 0x01010101u;
    }
}

// With the same rounding and saturation as DotProduct3Portable.
void DotProduct3WithColourPortable(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count) {
    const DotWithColourTerms terms = TermsOfDotWith(colour);
    for (int i = 0; i < count; ++i) {
        // The very sum DotProduct3Portable forms for this pixel and colour, not an approximation,
        // so both round alike. The terms stay far inside 32 bits.
        const std::int32_t sum = static_cast<std::int32_t>(a[i] & 0xFF) * terms.weight[0] +
                                 static_cast<std::int32_t>((a[i] >> 8) & 0xFF) * terms.weight[1] +
                                 static_cast<std::int32_t>((a[i] >> 16) & 0xFF) * terms.weight[2] + terms.offset;
        const std::int32_t rounded =
            sum <= 0 ? 0 : static_cast<std::int32_t>(RoundedDivideBy255(static_cast<std::uint32_t>(sum)));
        out[i] = static_cast<std::uint32_t>(rounded < 255 ? rounded : 255) * 0x01010101u;
    }
}

// Computes x + y * z for each channel, alpha included.
void MultiplyAdd(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out,
                 int count) {
    const auto* bx = reinterpret_cast<const std::uint8_t*>(x);
    const auto* by = reinterpret_cast<const std::uint8_t*>(y);
    const auto* bz = reinterpret_cast<const std::uint8_t*>(z);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) {
        // The product is rounded to a byte before the addition: x = 100, y = 200 and z = 100 give
        // 100 + 78 = 178. The sum can reach 510, hence the clamp.
        const std::uint32_t sum = bx[i] + DivideBy255(std::uint32_t{by[i]} * bz[i]);
        o[i] = static_cast<std::uint8_t>(sum < 255 ? sum : 255);
    }
}

// Blends from z to y by x in each channel: x = 255 gives y and x = 0 gives z.
void Lerp(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out, int count) {
    const auto* bx = reinterpret_cast<const std::uint8_t*>(x);
    const auto* by = reinterpret_cast<const std::uint8_t*>(y);
    const auto* bz = reinterpret_cast<const std::uint8_t*>(z);
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) {
        // The two weights add up to 255, so the sum never exceeds 255 * 255: it stays in the range
        // of DivideBy255 and needs no clamp. Both products share one rounding: x = 64, y = 200 and
        // z = 100 give 12800 + 19100 = 31900, so 125.
        o[i] = static_cast<std::uint8_t>(DivideBy255(std::uint32_t{bx[i]} * by[i] + (255u - bx[i]) * bz[i]));
    }
}

#if defined(QUILLMERE_VECTOR128)
void SelectArg1Vector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannelVector128<SelectFirst, SelectFirstLanes>(a, b, out, count);
}
void SelectArg2Vector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannelVector128<SelectSecond, SelectSecondLanes>(a, b, out, count);
}
// ModulateLanes takes the whole groups of four and Modulate the rest; a change to the rounding of
// one must be made in the other.
void ModulateVector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannelVector128<Modulate, ModulateLanes>(a, b, out, count);
}
void AddVector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannelVector128<Add, AddLanes>(a, b, out, count);
}
void SubtractVector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    PerChannelVector128<Subtract, SubtractLanes>(a, b, out, count);
}

// Takes four pixels at a time through DotProduct3Portable's sum: centred 16-bit channels,
// multiplied and added in pairs to 32 bits, then rounded in float and spread over the four
// channels.
void DotProduct3Vector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    // Alpha lanes out, so each pixel's multiply-add pairs sum blue + green and red.
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128 byOneOver255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    // 2c - 255 lies within -255 .. 255, so it fits the signed lanes the multiply-add takes.
    const auto centred = [&](__m128i bytes) { return _mm_sub_epi16(_mm_slli_epi16(bytes, 1), full); };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i va = LoadVector128(a + i);
        const __m128i vb = LoadVector128(b + i);
        // The mask is applied after centring, because an alpha byte cleared earlier would become
        // -255. Clearing it in one factor is enough to make the product zero.
        const __m128i sums01 = _mm_madd_epi16(centred(_mm_unpacklo_epi8(va, zero)),
                                              _mm_and_si128(centred(_mm_unpacklo_epi8(vb, zero)), colourLanes));
        const __m128i sums23 = _mm_madd_epi16(centred(_mm_unpackhi_epi8(va, zero)),
                                              _mm_and_si128(centred(_mm_unpackhi_epi8(vb, zero)), colourLanes));
        // Gathers the blue + green sums of the four pixels here and the red ones in odd, in pixel
        // order. The casts reinterpret the bits and convert nothing.
        const __m128 even = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 odd = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(3, 1, 3, 1));
        const __m128i sums = _mm_add_epi32(_mm_castps_si128(even), _mm_castps_si128(odd));
        // sum / 255 has no halves, so a float multiply rounds it exactly; the packs
        // saturate below 0 and above 255.
        const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sums), byOneOver255), half));
        // Leaves the four results in the lowest four bytes; the upper ones are not used.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), zero);
        // Doubling each byte and then each pair fills a pixel with its value, as the
        // multiplication by 0x01010101 does in the portable loop.
        const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
        StoreVector128(out + i, _mm_unpacklo_epi16(pairs, pairs));
    }
    DotProduct3Portable(a + i, b + i, out + i, count - i);
}

// The weights already contain the centring of both factors, so the pixel's bytes go into the
// multiply-add as they are, without the centring and masking of DotProduct3Vector128.
void DotProduct3WithColourVector128(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count) {
    const DotWithColourTerms terms = TermsOfDotWith(colour);
    const std::int16_t* weight = terms.weight;
    const __m128i zero = _mm_setzero_si128();
    // The arguments run from the highest lane down, so blue's weight lands in lane 0, where the
    // unpacked blue byte is. The zero weight drops alpha.
    const __m128i weights = _mm_set_epi16(0, weight[2], weight[1], weight[0], 0, weight[2], weight[1], weight[0]);
    const __m128i offsets = _mm_set1_epi32(terms.offset);
    const __m128 byOneOver255 = _mm_set1_ps(1.0f / 255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i va = LoadVector128(a + i);
        const __m128i sums01 = _mm_madd_epi16(_mm_unpacklo_epi8(va, zero), weights);
        const __m128i sums23 = _mm_madd_epi16(_mm_unpackhi_epi8(va, zero), weights);
        const __m128 even = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 odd = _mm_shuffle_ps(_mm_castsi128_ps(sums01), _mm_castsi128_ps(sums23), _MM_SHUFFLE(3, 1, 3, 1));
        // The offset belongs to a whole pixel, so it is added once, after the two partial sums are
        // joined; added to each of them it would count twice.
        const __m128i sums = _mm_add_epi32(_mm_add_epi32(_mm_castps_si128(even), _mm_castps_si128(odd)), offsets);
        // The sums stay within 195075 either way, so their conversion to float is exact.
        const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sums), byOneOver255), half));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), zero);
        const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
        StoreVector128(out + i, _mm_unpacklo_epi16(pairs, pairs));
    }
    DotProduct3WithColourPortable(a + i, colour, out + i, count - i);
}
#endif

#if defined(QUILLMERE_VECTOR256)
// The steps of ModulateLanes on eight pixels, followed by the narrower kernels for the rest: of 13
// pixels, eight are done here, four in ModulateVector128's vector loop and one in its portable
// loop.
QUILLMERE_VECTOR256_CODE void ModulateVector256(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // Unpacking works within each 128-bit half, so low holds pixels 0, 1, 4 and 5 and high
        // holds 2, 3, 6 and 7. The pack works within the halves too, which restores the order.
        __m256i low =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero)), half);
        __m256i high =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero)), half);
        low = _mm256_srli_epi16(_mm256_add_epi16(low, _mm256_srli_epi16(low, 8)), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(high, 8)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    // The 128-bit code that finishes the span must not find the upper halves in use.
    _mm256_zeroupper();
    ModulateVector128(a + i, b + i, out + i, count - i);
}

// DotProduct3WithColourVector128 at twice the width; both take their terms from TermsOfDotWith, so
// the pixels at the end of a span get the same result as the others.
QUILLMERE_VECTOR256_CODE void DotProduct3WithColourVector256(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out,
                                               int count) {
    const DotWithColourTerms terms = TermsOfDotWith(colour);
    const std::int16_t* weight = terms.weight;
    const __m256i zero = _mm256_setzero_si256();
    // The four weights are repeated for each of the four pixels that one unpacked register holds.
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
        // sumsA holds pixels 0, 1, 4 and 5 and sumsB 2, 3, 6 and 7; shuffling within the halves
        // puts them in the order 0 to 7.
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
    // The 128-bit code that finishes the span must not find the upper halves in use.
    _mm256_zeroupper();
    DotProduct3WithColourVector128(a + i, colour, out + i, count - i);
}
#endif

// Inverting a byte's bits gives 255 - c, so no borrow passes between channels: 0x40 becomes 0xBF.
// Alpha is inverted too.
void Complement(const std::uint32_t* in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = ~in[i];
}
// A pixel with alpha 0x80 becomes 0x80808080, whatever its colour.
void ReplicateAlpha(const std::uint32_t* in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = (in[i] >> 24) * 0x01010101u;
}
// One pass for both modifiers; alpha 0x80 gives 0x7F7F7F7F. Inverting before or after the copying
// gives the same result.
void ComplementReplicatedAlpha(const std::uint32_t* in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = ~((in[i] >> 24) * 0x01010101u);
}

// Picks the function by the two modifier bits and ignores the rest of the argument. Null means
// that the argument is used unmodified, so the caller must test for it before calling.
ModifyFunction ModifierFor(DWORD argument) {
    const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
    const bool replicate = (argument & D3DTA_ALPHAREPLICATE) != 0;
    // Tested first, since an argument with both bits set would also pass either of the single
    // tests below.
    if (complement && replicate) return ComplementReplicatedAlpha;
    if (complement) return Complement;
    if (replicate) return ReplicateAlpha;
    return nullptr;
}

// out is input as well as output: it must already hold the colour, which is kept while its alpha
// is replaced. 0x00112233 merged with 0x80FFFFFF gives 0x80112233.
void MergeAlphaPortable(const std::uint32_t* alphaSource, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (alphaSource[i] & 0xFF000000u);
}

#if defined(QUILLMERE_VECTOR128)
void MergeAlphaVector128(const std::uint32_t* alphaSource, std::uint32_t* out, int count) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // andnot inverts its first operand, so it keeps the colour bits of out, and the plain and
        // takes the alpha bits of the source.
        const __m128i merged =
            _mm_or_si128(_mm_andnot_si128(alpha, LoadVector128(out + i)), _mm_and_si128(alpha, LoadVector128(alphaSource + i)));
        StoreVector128(out + i, merged);
    }
    MergeAlphaPortable(alphaSource + i, out + i, count - i);
}
#endif
