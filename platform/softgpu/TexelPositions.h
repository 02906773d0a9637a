// What the sampler hands the sampling kernels: texel-space positions in fixed point, the
// texture level they read, and the shape of a sampling loop.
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
// Picks the sampling loop for a filter (POINT or LINEAR) and the two address modes. The
// pick holds for every level of the texture whose level 0 is source.
using SamplerPickFunction = SampleFunction (*)(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU,
                                               D3DTEXTUREADDRESS addressV, const SamplerSource& source);
