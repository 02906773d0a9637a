// A kernel set: the forms of the span kernels one device runs, portable or vector ones of
// one width. The set is chosen once when the device is made: the fastest one the
// processor runs, or the one its options name, so that tests run every set the machine
// can run and compare their pixels.
#pragma once

#include "platform/softgpu/CombiningKernels.h"
#include "platform/softgpu/OutputMergeKernels.h"
#include "platform/softgpu/SamplingKernels.h"
#include "platform/softgpu/TextureOperations.h"

// Sse2 and Avx2 are the x86-64 sets; WasmSimd is the web build's, the 128-bit forms
// carried out with WebAssembly SIMD. Fastest names whichever the machine runs fastest.
enum class KernelSetId { Fastest, Portable, Sse2, Avx2, WasmSimd };
inline constexpr KernelSetId EveryKernelSet[] = {KernelSetId::Portable, KernelSetId::Sse2, KernelSetId::Avx2,
                                                 KernelSetId::WasmSimd};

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
// "portable", "sse2", "avx2", "wasm-simd"; null for Fastest.
const char* KernelSetName(KernelSetId id);
