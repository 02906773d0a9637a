// The per-mode loops that shade a span of pixels: texel fetch and filtering for each
// address mode, the texture stage operations, argument modifiers, framebuffer blend
// factors and the final store. Each works on whole spans of 32-bit A8R8G8B8 words, so
// a draw picks them once and no pixel loop branches on device state. Where the
// processor has SSE2 (or AVX2, found at run time) the hot loops use it; the portable
// loops are the reference.
#pragma once

#include <cstdint>

#include "gfx/D3D8Types.h"

// Sub-texel precision of the filter weights: 7 bits keep every weight product
// (128 - a)(128 - b) within a signed 16-bit lane, so four texels blend exactly in
// 32-bit sums; texel centres and half-texel positions are exact.
inline constexpr int TexelFractionBits = 7;
inline constexpr std::uint32_t TexelFractionOne = 1u << TexelFractionBits;

// Texel-space positions, x = u * width - 0.5 and y = v * height - 0.5, are carried in
// 32.32 fixed point: stepping across the widest span drifts by far less than a weight
// step, and positions are kept within +-2^22 texels.
inline constexpr int PositionFractionBits = 32;
inline constexpr double PositionOne = 4294967296.0;
inline constexpr double PositionLimit = 4194304.0;

// The fixed-point position of a texel-space coordinate; NaN and values beyond the
// limit go to the nearest limit.
inline std::int64_t TexelPosition(double texelCoordinate) {
    double clamped = texelCoordinate > -PositionLimit ? texelCoordinate : -PositionLimit;
    clamped = clamped < PositionLimit ? clamped : PositionLimit;
    const double scaled = clamped * PositionOne + 0.5;
    const auto truncated = static_cast<std::int64_t>(scaled);
    return truncated - (static_cast<double>(truncated) > scaled ? 1 : 0);
}

// The positions of a span's pixels: stepped from the first pixel by a constant (an
// affine span whose positions all lie within the limit) or one pair per pixel.
struct TexelCoordinates {
    bool stepped = false;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    const std::int64_t* xs = nullptr;
    const std::int64_t* ys = nullptr;
};

// A texture level as the samplers read it.
struct SamplerSource {
    const std::uint32_t* texels;
    std::int32_t width;
    std::int32_t height;
    // Texture formats without alpha read as opaque: this is ORed into every texel.
    std::uint32_t alphaFill;
    // What the BORDER address mode reads outside the level.
    std::uint32_t border;

    bool operator==(const SamplerSource&) const = default;
};

// Gives the span's texels: written to out, or, for a span that reads a row one texel
// a pixel without wrapping or alpha fill, that row of the texture itself.
using SampleFunction = const std::uint32_t* (*)(const SamplerSource& source, const TexelCoordinates& coordinates,
                                                std::uint32_t* out, int count);
// Picks the sampler for a filter (POINT or LINEAR) and the two address modes. The pick
// holds for every level of the texture whose level 0 is source.
SampleFunction SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                          const SamplerSource& source);

// A channel value 0..255 (float) rounded to the nearest byte; NaN gives 0.
inline std::uint32_t ChannelByte(float value) {
    value = value > 0.0f ? value : 0.0f;
    value = value < 255.0f ? value : 255.0f;
    return static_cast<std::uint32_t>(value + 0.5f);
}

// The bilinear blend of four texels with weights a, b in 0..TexelFractionOne: t00 and
// t10 are the upper pair (left, right), t01 and t11 the lower pair. Each channel is
// rounded to the nearest byte, halves up.
std::uint32_t BlendBilinearPortable(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                                    std::uint32_t a, std::uint32_t b);
std::uint32_t BlendBilinear(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11, std::uint32_t a,
                            std::uint32_t b);

// A texture stage operation over two argument spans; out differs from both. Every
// operation but DOTPRODUCT3 works channel by channel on all four channels.
using CombineFunction = void (*)(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
CombineFunction CombineFor(D3DTEXTUREOP op);
CombineFunction PortableCombineFor(D3DTEXTUREOP op);

// The three-argument shapes the other operations reduce to, channel by channel on all
// four channels, rounded to the nearest byte: MultiplyAdd gives saturate(x + y * z),
// Lerp x * y + (1 - x) * z. out differs from all three.
using TernaryFunction = void (*)(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z,
                                 std::uint32_t* out, int count);
void MultiplyAdd(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out, int count);
void Lerp(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out, int count);

// DOTPRODUCT3 of a span against one colour, such as the texture factor.
using DotWithColourFunction = void (*)(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count);
DotWithColourFunction DotProduct3WithColourFor();
void DotProduct3WithColourPortable(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count);

// Applies the COMPLEMENT and ALPHAREPLICATE modifiers of an argument.
using ModifyFunction = void (*)(const std::uint32_t* in, std::uint32_t* out, int count);
ModifyFunction ModifierFor(DWORD argument);

// Framebuffer blend factors, per channel, for the source and destination colours.
using FactorFunction = void (*)(const std::uint32_t* source, const std::uint32_t* destination, std::uint32_t* out,
                                int count);
FactorFunction BlendFactorFor(D3DBLEND factor);

// out = saturate(source * sourceFactor + destination * destinationFactor), rounded.
void BlendWithFactors(const std::uint32_t* source, const std::uint32_t* sourceFactor, const std::uint32_t* destination,
                      const std::uint32_t* destinationFactor, std::uint32_t* out, int count);
// out.rgb = saturate(colour.rgb + specular.rgb); alpha stays.
void AddSpecular(const std::uint32_t* colour, const std::uint32_t* specular, std::uint32_t* out, int count);
// out keeps its red, green and blue and takes the alpha of alphaSource.
void MergeAlpha(const std::uint32_t* alphaSource, std::uint32_t* out, int count);
// Writes the pixels whose alpha in tested passes the comparison (alpha FUNC reference)
// to a row, only the channels of mask; the other pixels keep the row as it was.
using AlphaTestedStoreFunction = void (*)(const std::uint32_t* tested, std::uint32_t reference,
                                          const std::uint32_t* colour, std::uint32_t* row, int count,
                                          std::uint32_t mask);
AlphaTestedStoreFunction AlphaTestedStoreFor(D3DCMPFUNC comparison);
// Writes only the channels of mask to a row and keeps the others.
void StoreMaskedColours(const std::uint32_t* colour, std::uint32_t* row, int count, std::uint32_t mask);
// Sets count pixels to value.
void FillPixels(std::uint32_t* pixels, std::size_t count, std::uint32_t value);
