// The kernel sets of this build and the processor's choice among them.
#include "platform/softgpu/KernelSet.h"

namespace {

template <class Function>
Function Widest(int width, Function portable, Function vector128, Function vector256) {
    // A missing form falls through to the next narrower one. At width 256 an operation without a
    // 256-bit form gets its 128-bit form, and the portable one if that is null too.
    if (width >= 256 && vector256 != nullptr) return vector256;
    if (width >= 128 && vector128 != nullptr) return vector128;
    return portable;
}

bool ProcessorHasAvx2() {
#if defined(QUILLMERE_VECTOR256)
    // Asked at run time, because a build that contains the 256-bit forms may still start on a
    // processor without AVX2.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

#if defined(QUILLMERE_VECTOR128) && defined(__EMSCRIPTEN__)
constexpr KernelSetId Vector128Set = KernelSetId::WasmSimd;
#else
constexpr KernelSetId Vector128Set = KernelSetId::Sse2;
#endif

constexpr KernelSet PortableSet{KernelSetId::Portable, PortableSamplerFor, BlendBilinearPortable,
                                MergeAlphaPortable,    FillPixelsPortable, 0};
constexpr KernelSet Vector128KernelSet{Vector128Set,   Vector128SamplerFor, BlendBilinearFour,
                                       MergeAlphaFour, FillPixelsFour,      128};
constexpr KernelSet Vector256KernelSet{KernelSetId::Avx2, Vector256SamplerFor, BlendBilinearFour,
                                       MergeAlphaFour,    FillPixelsFour,      256};

// A null samplerFor marks a set that this build does not contain. Only the 256-bit set needs the
// processor's word, since SSE2 belongs to every x86-64 processor and a WebAssembly module with
// SIMD does not load without it.
bool Runs(const KernelSet& set) {
    if (set.samplerFor == nullptr) return false;
    return set.width < 256 || ProcessorHasAvx2();
}

}  // namespace

CombineFunction KernelSet::Combine(const TextureOperation& operation) const {
    return Widest(width, operation.portable, operation.vector128, operation.vector256);
}

DotWithColourFunction KernelSet::DotWithColour(const TextureOperation& operation) const {
    return Widest(width, operation.withColourPortable, operation.withColour128, operation.withColour256);
}

const KernelSet* FindKernelSet(KernelSetId id) {
    switch (id) {
        case KernelSetId::Fastest: {
            // Chosen on the first call and kept; initialising a local static is thread-safe.
            static const KernelSet* const fastest = Runs(Vector256KernelSet)   ? &Vector256KernelSet
                                                    : Runs(Vector128KernelSet) ? &Vector128KernelSet
                                                                               : &PortableSet;
            return fastest;
        }
        case KernelSetId::Portable:
            return &PortableSet;
        case KernelSetId::Avx2:
            return Runs(Vector256KernelSet) ? &Vector256KernelSet : nullptr;
        // Sse2 and WasmSimd both arrive here, and only the one this build's 128-bit set goes by
        // can match. Asking a web build for Sse2 thus gives null.
        default:
            return id == Vector128Set && Runs(Vector128KernelSet) ? &Vector128KernelSet : nullptr;
    }
}

const char* KernelSetName(KernelSetId id) {
    switch (id) {
        case KernelSetId::Portable:
            return "portable";
        case KernelSetId::Sse2:
            return "sse2";
        case KernelSetId::Avx2:
            return "avx2";
        case KernelSetId::WasmSimd:
            return "wasm-simd";
        default:
            return nullptr;
    }
}
