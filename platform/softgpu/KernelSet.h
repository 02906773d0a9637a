// A kernel set: the forms of the span kernels one device runs, portable or vector ones of
// one width. The set is chosen once when the device is made: the fastest one the
// processor runs, or the one its options name, so that tests run every set the machine
// can run and compare their pixels.
#pragma once

#include "platform/softgpu/CombiningKernels.h"
#include "platform/softgpu/OutputMergeKernels.h"
#include "platform/softgpu/SamplingKernels.h"
#include "platform/softgpu/TextureOperations.h"

// A vector set is named by its width. Vector128 is SSE2 code on x86-64, carried out with
// NEON on arm64 and with WebAssembly SIMD in the web build; Vector256 is AVX2 code, on
// x86-64 alone. Fastest names whichever set the machine runs fastest.
enum class KernelSetId { Fastest, Portable, Vector128, Vector256 };
inline constexpr KernelSetId EveryKernelSet[] = {KernelSetId::Portable, KernelSetId::Vector128,
                                                 KernelSetId::Vector256};

class KernelSet {
public:
    KernelSetId id;
    SamplerPickFunction samplerFor;
    BlendBilinearFunction blendBilinear;
    MergeAlphaFunction mergeAlpha;
    FillFunction fillPixels;

    // The set's form of an operation's channel kernel, or of its dot product against
    // one colour: the widest form it has up to the set's width.
    CombineFunction Combine(const TextureOperation& operation) const;
    DotWithColourFunction DotWithColour(const TextureOperation& operation) const;

    // Vector widths in bits: 0 for the portable set.
    int width;
};

// The set, or null when this build or this processor cannot run it. Fastest is always
// there.
const KernelSet* FindKernelSet(KernelSetId id);
// "portable", "vector128", "vector256"; null for Fastest.
const char* KernelSetName(KernelSetId id);
