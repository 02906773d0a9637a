// The per-mode loops that shade a span of pixels: texel fetch and filtering for each
// address mode, the texture stage operations, argument modifiers, framebuffer blend
// factors. Each works on whole spans of 32-bit A8R8G8B8 words, so a draw picks them once
// and no pixel loop branches on device state.
#pragma once

#include <cstdint>

#include "gfx/D3D8Types.h"

// Sub-texel precision of the filter weights: 7 bits keep every weight product
// (128 - a)(128 - b) within a signed 16-bit lane, so four texels blend exactly in
// 32-bit sums; texel centres and half-texel positions are exact.
inline constexpr int TexelFractionBits = 7;
inline constexpr std::int32_t TexelFractionOne = 1 << TexelFractionBits;

// A texture level as the samplers read it.
struct SamplerSource {
    const std::uint32_t* texels;
    std::int32_t width;
    std::int32_t height;
    // Texture formats without alpha read as opaque: this is ORed into every texel.
    std::uint32_t alphaFill;
};

// Texel-space coordinates (u * width - 0.5, v * height - 0.5) in fixed point with
// TexelFractionBits fraction bits, one pair per pixel.
using SampleFunction = void (*)(const SamplerSource& source, const std::int32_t* x, const std::int32_t* y,
                                std::uint32_t* out, int count);
// Picks the sampler for a filter (POINT or LINEAR) and the two address modes.
SampleFunction SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                          const SamplerSource& source);

// The fixed-point texel coordinate of a float one, rounded to the nearest step; NaN and
// values beyond +-2^22 texels go to the nearest limit.
inline std::int32_t TexelFixed(float texelCoordinate) {
    constexpr float limit = 4194304.0f * TexelFractionOne;
    float scaled = texelCoordinate * TexelFractionOne + 0.5f;
    scaled = scaled > -limit ? scaled : -limit;
    scaled = scaled < limit ? scaled : limit;
    const std::int32_t truncated = static_cast<std::int32_t>(scaled);
    return truncated - (static_cast<float>(truncated) > scaled ? 1 : 0);
}

// A channel value 0..255 (float) rounded to the nearest byte; NaN gives 0.
inline std::uint32_t ChannelByte(float value) {
    value = value > 0.0f ? value : 0.0f;
    value = value < 255.0f ? value : 255.0f;
    return static_cast<std::uint32_t>(value + 0.5f);
}

// The bilinear blend of four texels with weights a, b in 0..TexelFractionOne: t00 and
// t10 are the upper pair (left, right), t01 and t11 the lower pair. Each channel is
// rounded to the nearest byte. The portable form is the reference for the fast one.
std::uint32_t BlendBilinearPortable(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                                    std::uint32_t a, std::uint32_t b);
std::uint32_t BlendBilinear(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11, std::uint32_t a,
                            std::uint32_t b);

// A texture stage operation over two argument spans. Every operation but DOTPRODUCT3
// works channel by channel on all four channels.
using CombineFunction = void (*)(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
CombineFunction CombineFor(D3DTEXTUREOP op);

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
