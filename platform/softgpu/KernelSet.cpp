// The kernel sets of this build and the processor's choice among them.
#include "platform/softgpu/KernelSet.h"

namespace {

// Holds the kernel sets as constants and decides which of them can be used. FindKernelSet turns an
// id into a pointer to one of these constants, after Runs has checked the vector sets against the
// build and the processor. The chosen set's Combine and DotWithColour then pick a form for each
// texture operation through Widest, never one wider than the set.
template <class Function>
Function Widest(int width, Function portable, Function vector128, Function vector256) {
    // A null form falls through to the next narrower one: at width 256, an operation with only a
    // 128-bit form gets that one, and one with neither gets the portable form.
    if (width >= 256 && vector256 != nullptr) return vector256;
    if (width >= 128 && vector128 != nullptr) return vector128;
    return portable;
}

bool ProcessorRunsVector256() {
#if defined(QUILLMERE_VECTOR256)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

constexpr KernelSet PortableSet{KernelSetId::Portable, PortableSamplerFor, BlendBilinearPortable,
                                MergeAlphaPortable,    FillPixelsPortable, 0};
constexpr KernelSet Vector128KernelSet{KernelSetId::Vector128, Vector128SamplerFor, BlendBilinearVector128,
                                       MergeAlphaVector128, FillPixelsVector128,      128};
// Only the sampler differs from the 128-bit set; the other three kernels are shared with it.
constexpr KernelSet Vector256KernelSet{KernelSetId::Vector256, Vector256SamplerFor, BlendBilinearVector128,
                                       MergeAlphaVector128,    FillPixelsVector128,      256};

// A null samplerFor marks the whole set as absent from the build. Only 256-bit sets also ask the
// processor.
bool Runs(const KernelSet& set) {
    if (set.samplerFor == nullptr) return false;
    return set.width < 256 || ProcessorRunsVector256();
}

}  // namespace

CombineFunction KernelSet::Combine(const TextureOperation& operation) const {
    return Widest(width, operation.portable, operation.vector128, operation.vector256);
}

DotWithColourFunction KernelSet::DotWithColour(const TextureOperation& operation) const {
    return Widest(width, operation.withColourPortable, operation.withColourVector128, operation.withColourVector256);
}

const KernelSet* FindKernelSet(KernelSetId id) {
    switch (id) {
        case KernelSetId::Fastest: {
            // Tried widest first and kept in a static, so the choice is made once. The portable
            // set needs no check, so this is never null.
            static const KernelSet* const fastest = Runs(Vector256KernelSet)   ? &Vector256KernelSet
                                                    : Runs(Vector128KernelSet) ? &Vector128KernelSet
                                                                               : &PortableSet;
            return fastest;
        }
        case KernelSetId::Portable:
            return &PortableSet;
        case KernelSetId::Vector128:
            return Runs(Vector128KernelSet) ? &Vector128KernelSet : nullptr;
        case KernelSetId::Vector256:
            return Runs(Vector256KernelSet) ? &Vector256KernelSet : nullptr;
    }
    return nullptr;
}

const char* KernelSetName(KernelSetId id) {
    switch (id) {
        case KernelSetId::Portable:
            return "portable";
        case KernelSetId::Vector128:
            return "vector128";
        case KernelSetId::Vector256:
            return "vector256";
        case KernelSetId::Fastest:
            return nullptr;
    }
    return nullptr;
}
