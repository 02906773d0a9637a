// The output-merge kernels: framebuffer blend factors and the blend, the alpha-tested
// and channel-masked stores into the target row, and filling spans of pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/D3D8Types.h"
#include "platform/softgpu/VectorIntrinsics.h"

// Framebuffer blend factors, per channel, for the source and destination colours.
using FactorFunction = void (*)(const std::uint32_t* source, const std::uint32_t* destination, std::uint32_t* out,
                                int count);
FactorFunction BlendFactorFor(D3DBLEND factor);

// out = saturate(source * sourceFactor + destination * destinationFactor), rounded.
void BlendWithFactors(const std::uint32_t* source, const std::uint32_t* sourceFactor, const std::uint32_t* destination,
                      const std::uint32_t* destinationFactor, std::uint32_t* out, int count);
// Writes the pixels whose alpha in tested passes the comparison (alpha FUNC reference)
// to a row, only the channels of mask; the other pixels keep the row as it was.
using AlphaTestedStoreFunction = void (*)(const std::uint32_t* tested, std::uint32_t reference,
                                          const std::uint32_t* colour, std::uint32_t* row, int count,
                                          std::uint32_t mask);
AlphaTestedStoreFunction AlphaTestedStoreFor(D3DCMPFUNC comparison);
// Writes only the channels of mask to a row and keeps the others.
void StoreMaskedColours(const std::uint32_t* colour, std::uint32_t* row, int count, std::uint32_t mask);

// Sets count pixels to value.
using FillFunction = void (*)(std::uint32_t* pixels, std::size_t count, std::uint32_t value);
void FillPixelsPortable(std::uint32_t* pixels, std::size_t count, std::uint32_t value);
#if defined(QUILLMERE_VECTOR128)
void FillPixelsVector128(std::uint32_t* pixels, std::size_t count, std::uint32_t value);
#else
inline constexpr FillFunction FillPixelsVector128 = nullptr;
#endif
