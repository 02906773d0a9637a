// The combining kernels: the texture stage operations over whole spans of 32-bit words
// (colour bytes b, g, r, a in memory), their argument modifiers and the alpha merge. Each
// operation has a portable form; some have 128-bit and 256-bit vector forms, which give
// the same bytes. The table of texture operations names every form.
#pragma once

#include <cstdint>

#include "gfx/D3D8Types.h"
#include "platform/softgpu/VectorIntrinsics.h"

// A channel operation over two argument spans; out differs from both. Every operation
// but DOTPRODUCT3 works channel by channel on all four channels.
using CombineFunction = void (*)(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
// The three-argument shapes the other operations reduce to, channel by channel on all
// four channels, rounded to the nearest byte: MultiplyAdd gives saturate(x + y * z),
// Lerp x * y + (1 - x) * z. out differs from all three.
using TernaryFunction = void (*)(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z,
                                 std::uint32_t* out, int count);
// DOTPRODUCT3 of a span against one colour, such as the texture factor.
using DotWithColourFunction = void (*)(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count);
// Applies the COMPLEMENT and ALPHAREPLICATE modifiers of an argument.
using ModifyFunction = void (*)(const std::uint32_t* in, std::uint32_t* out, int count);
// out keeps its red, green and blue and takes the alpha of alphaSource.
using MergeAlphaFunction = void (*)(const std::uint32_t* alphaSource, std::uint32_t* out, int count);

void SelectArg1Portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void SelectArg2Portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void ModulatePortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void Modulate2xPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void Modulate4xPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void AddPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void AddSignedPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void AddSigned2xPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void SubtractPortable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void DotProduct3Portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void DotProduct3WithColourPortable(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count);
void MultiplyAdd(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out, int count);
void Lerp(const std::uint32_t* x, const std::uint32_t* y, const std::uint32_t* z, std::uint32_t* out, int count);
void MergeAlphaPortable(const std::uint32_t* alphaSource, std::uint32_t* out, int count);

// The vector forms; null in a build without them.
#if defined(QUILLMERE_VECTOR128)
void SelectArg1Vector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void SelectArg2Vector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void ModulateVector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void AddVector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void SubtractVector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void DotProduct3Vector128(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void DotProduct3WithColourVector128(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count);
void MergeAlphaVector128(const std::uint32_t* alphaSource, std::uint32_t* out, int count);
#else
inline constexpr CombineFunction SelectArg1Vector128 = nullptr;
inline constexpr CombineFunction SelectArg2Vector128 = nullptr;
inline constexpr CombineFunction ModulateVector128 = nullptr;
inline constexpr CombineFunction AddVector128 = nullptr;
inline constexpr CombineFunction SubtractVector128 = nullptr;
inline constexpr CombineFunction DotProduct3Vector128 = nullptr;
inline constexpr DotWithColourFunction DotProduct3WithColourVector128 = nullptr;
inline constexpr MergeAlphaFunction MergeAlphaVector128 = nullptr;
#endif
#if defined(QUILLMERE_VECTOR256)
void ModulateVector256(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count);
void DotProduct3WithColourVector256(const std::uint32_t* a, std::uint32_t colour, std::uint32_t* out, int count);
#else
inline constexpr CombineFunction ModulateVector256 = nullptr;
inline constexpr DotWithColourFunction DotProduct3WithColourVector256 = nullptr;
#endif

// The argument modifiers: COMPLEMENT, ALPHAREPLICATE and both.
void Complement(const std::uint32_t* in, std::uint32_t* out, int count);
void ReplicateAlpha(const std::uint32_t* in, std::uint32_t* out, int count);
void ComplementReplicatedAlpha(const std::uint32_t* in, std::uint32_t* out, int count);
// The modifier loop of an argument's COMPLEMENT and ALPHAREPLICATE bits; null for none.
ModifyFunction ModifierFor(DWORD argument);
