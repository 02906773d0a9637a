// The span loops of the software device. Channel operations work on the bytes of the
// span words; colour bytes are b, g, r, a in memory.
#include "platform/softgpu/SpanKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Address modes: a texel index of any value to one inside the level.
struct WrapPowerOfTwo {
    static std::int32_t Index(std::int32_t i, std::int32_t size) { return i & (size - 1); }
};
struct WrapAnySize {
    static std::int32_t Index(std::int32_t i, std::int32_t size) {
        const std::int32_t rest = i % size;
        return rest < 0 ? rest + size : rest;
    }
};
struct ClampToEdge {
    static std::int32_t Index(std::int32_t i, std::int32_t size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }
};

// Point sampling takes the texel whose square holds the coordinate: floor(u * W), which
// is floor(x + 0.5) for the texel-centred x = u * W - 0.5.
struct PointFilter {
    template <class AddressU, class AddressV>
    static void Sample(const SamplerSource& source, const std::int32_t* x, const std::int32_t* y, std::uint32_t* out,
                       int count) {
        const std::uint32_t* texels = source.texels;
        for (int i = 0; i < count; ++i) {
            const std::int32_t column =
                AddressU::Index((x[i] + TexelFractionOne / 2) >> TexelFractionBits, source.width);
            const std::int32_t row = AddressV::Index((y[i] + TexelFractionOne / 2) >> TexelFractionBits, source.height);
            out[i] = texels[row * source.width + column] | source.alphaFill;
        }
    }
};

// Bilinear filtering blends the four texels around x = u * W - 0.5, y = v * H - 0.5:
// columns floor(x) and floor(x) + 1 weighted by the fraction of x, rows likewise.
struct LinearFilter {
    template <class AddressU, class AddressV>
    static void Sample(const SamplerSource& source, const std::int32_t* x, const std::int32_t* y, std::uint32_t* out,
                       int count) {
        const std::uint32_t* texels = source.texels;
        constexpr std::int32_t fractionMask = TexelFractionOne - 1;
        for (int i = 0; i < count; ++i) {
            const std::int32_t left = x[i] >> TexelFractionBits;
            const std::int32_t top = y[i] >> TexelFractionBits;
            const std::int32_t column0 = AddressU::Index(left, source.width);
            const std::int32_t column1 = AddressU::Index(left + 1, source.width);
            const std::int32_t row0 = AddressV::Index(top, source.height) * source.width;
            const std::int32_t row1 = AddressV::Index(top + 1, source.height) * source.width;
            out[i] = BlendBilinear(texels[row0 + column0], texels[row0 + column1], texels[row1 + column0],
                                   texels[row1 + column1], static_cast<std::uint32_t>(x[i] & fractionMask),
                                   static_cast<std::uint32_t>(y[i] & fractionMask)) |
                     source.alphaFill;
        }
    }
};

template <class Filter, class AddressU>
SampleFunction WithAddressV(D3DTEXTUREADDRESS mode, std::int32_t height) {
    if (mode == D3DTADDRESS_CLAMP) return Filter::template Sample<AddressU, ClampToEdge>;
    if ((height & (height - 1)) == 0) return Filter::template Sample<AddressU, WrapPowerOfTwo>;
    return Filter::template Sample<AddressU, WrapAnySize>;
}

template <class Sampler>
SampleFunction WithAddressModes(D3DTEXTUREADDRESS modeU, D3DTEXTUREADDRESS modeV, const SamplerSource& source) {
    if (modeU == D3DTADDRESS_CLAMP) return WithAddressV<Sampler, ClampToEdge>(modeV, source.height);
    if ((source.width & (source.width - 1)) == 0) {
        return WithAddressV<Sampler, WrapPowerOfTwo>(modeV, source.height);
    }
    return WithAddressV<Sampler, WrapAnySize>(modeV, source.height);
}

// Channel operations on one byte of each argument; results are rounded to the nearest
// byte and saturated.
struct SelectFirst {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t) { return a; }
};
struct SelectSecond {
    static std::uint32_t Apply(std::uint32_t, std::uint32_t b) { return b; }
};
struct Modulate {
    // round(a * b / 255) without a division.
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
        const std::uint32_t t = a * b + 128;
        return (t + (t >> 8)) >> 8;
    }
};
template <std::uint32_t Scale>
struct ModulateScaled {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) {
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
        const std::int32_t sum = static_cast<std::int32_t>(a + b) - 127;
        return static_cast<std::uint32_t>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
    }
};
struct Subtract {
    static std::uint32_t Apply(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }
};

template <class Operation>
void PerChannel(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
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
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int32_t ca = static_cast<std::int32_t>((a[i] >> shift) & 0xFF) * 2 - 255;
            const std::int32_t cb = static_cast<std::int32_t>((b[i] >> shift) & 0xFF) * 2 - 255;
            sum += ca * cb;
        }
        const std::int32_t rounded = sum <= 0 ? 0 : (sum + 127) / 255;
        const std::uint32_t value = static_cast<std::uint32_t>(rounded < 255 ? rounded : 255);
        out[i] = value * 0x01010101u;
    }
}

void Complement(const std::uint32_t* in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = ~in[i];
}
void ReplicateAlpha(const std::uint32_t* in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = (in[i] >> 24) * 0x01010101u;
}
void ComplementReplicatedAlpha(const std::uint32_t* in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = ~((in[i] >> 24) * 0x01010101u);
}

template <std::uint32_t Word>
void ConstantFactor(const std::uint32_t*, const std::uint32_t*, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = Word;
}
void SourceColourFactor(const std::uint32_t* source, const std::uint32_t*, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = source[i];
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
    for (int i = 0; i < count; ++i) out[i] = destination[i] | 0xFF000000u;
}
void InverseDestinationColourFactor(const std::uint32_t*, const std::uint32_t* destination, std::uint32_t* out,
                                    int count) {
    for (int i = 0; i < count; ++i) out[i] = ~(destination[i] | 0xFF000000u);
}

}  // namespace

SampleFunction SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                          const SamplerSource& source) {
    if (filter == D3DTEXF_LINEAR) return WithAddressModes<LinearFilter>(addressU, addressV, source);
    return WithAddressModes<PointFilter>(addressU, addressV, source);
}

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
    const std::uint32_t w00 = (TexelFractionOne - a) * (TexelFractionOne - b);
    const std::uint32_t w10 = a * (TexelFractionOne - b);
    const std::uint32_t w01 = (TexelFractionOne - a) * b;
    const std::uint32_t w11 = a * b;
    const __m128i upperWeights = _mm_set1_epi32(static_cast<int>(w00 | (w10 << 16)));
    const __m128i lowerWeights = _mm_set1_epi32(static_cast<int>(w01 | (w11 << 16)));
    constexpr int shift = 2 * TexelFractionBits;
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(upper, upperWeights), _mm_madd_epi16(lower, lowerWeights));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (shift - 1))), shift);
    sum = _mm_packs_epi32(sum, sum);
    sum = _mm_packus_epi16(sum, sum);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
#else
    return BlendBilinearPortable(t00, t10, t01, t11, a, b);
#endif
}

CombineFunction CombineFor(D3DTEXTUREOP op) {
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
        case D3DTOP_SUBTRACT:
            return PerChannel<Subtract>;
        case D3DTOP_DOTPRODUCT3:
            return DotProduct3;
        default:
            return nullptr;
    }
}

ModifyFunction ModifierFor(DWORD argument) {
    const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
    const bool replicate = (argument & D3DTA_ALPHAREPLICATE) != 0;
    if (complement && replicate) return ComplementReplicatedAlpha;
    if (complement) return Complement;
    if (replicate) return ReplicateAlpha;
    return nullptr;
}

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
        const std::uint32_t rounded = (std::uint32_t{s[i]} * fs[i] + std::uint32_t{d[i]} * fd[i] + 127) / 255;
        o[i] = static_cast<std::uint8_t>(rounded < 255 ? rounded : 255);
    }
}

void AddSpecular(const std::uint32_t* colour, const std::uint32_t* specular, std::uint32_t* out, int count) {
    PerChannel<Add>(colour, specular, out, count);
    MergeAlpha(colour, out, count);
}

void MergeAlpha(const std::uint32_t* alphaSource, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (alphaSource[i] & 0xFF000000u);
}
