// The sampling kernels: texel fetch through each address mode, point and bilinear
// filters, in a portable form and in 128-bit and 256-bit vector forms of the bilinear
// blend. A kernel set picks one form; all give the same texels.
#pragma once

#include <cstdint>

#include "platform/softgpu/TexelPositions.h"
#include "platform/softgpu/VectorIntrinsics.h"

// The bilinear blend of four texels with weights a, b in 0..TexelFractionOne: t00 and
// t10 are the upper pair (left, right), t01 and t11 the lower pair. Each channel is
// rounded to the nearest byte, halves up.
using BlendBilinearFunction = std::uint32_t (*)(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01,
                                                std::uint32_t t11, std::uint32_t a, std::uint32_t b);
std::uint32_t BlendBilinearPortable(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                                    std::uint32_t a, std::uint32_t b);
SampleFunction PortableSamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                                  const SamplerSource& source);

// The vector forms; null in a build without them.
#if defined(QUILLMERE_VECTOR128)
std::uint32_t BlendBilinearVector128(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                                std::uint32_t a, std::uint32_t b);
SampleFunction Vector128SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                                   const SamplerSource& source);
#else
inline constexpr BlendBilinearFunction BlendBilinearVector128 = nullptr;
inline constexpr SamplerPickFunction Vector128SamplerFor = nullptr;
#endif
#if defined(QUILLMERE_VECTOR256)
SampleFunction Vector256SamplerFor(D3DTEXTUREFILTERTYPE filter, D3DTEXTUREADDRESS addressU, D3DTEXTUREADDRESS addressV,
                                   const SamplerSource& source);
#else
inline constexpr SamplerPickFunction Vector256SamplerFor = nullptr;
#endif
