// Every kernel of every set the machine runs gives what its portable form gives.
#include <cstdint>
#include <vector>

#include "platform/softgpu/KernelSet.h"
#include "tests/platform/softgpu/ShadingFixture.h"

namespace {

// Both tests go through the kernel sets, skip those this machine cannot run, and feed the same
// input to a set's kernel and to its portable form, which serves as the reference. Results must be
// equal bit for bit. The inputs are pseudo-random but seeded, so a failure comes back on the next
// run.
TEST_F(ShadingTest, EveryKernelSetsBilinearBlendAgreesWithThePortableOne) {
    for (KernelSetId id : EveryKernelSet) {
        const KernelSet* kernels = FindKernelSet(id);
        if (kernels == nullptr) continue;
        std::uint32_t state = 12345;
        const auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return state;
        };
        for (int i = 0; i < 20000; ++i) {
            const std::uint32_t t[4] = {next(), next(), next(), next()};
            // The remainder is taken by one more than TexelFractionOne so that both ends, 0 and
            // TexelFractionOne itself, occur as weights.
            const std::uint32_t a = next() % (TexelFractionOne + 1);
            const std::uint32_t b = next() % (TexelFractionOne + 1);
            ASSERT_EQ(kernels->blendBilinear(t[0], t[1], t[2], t[3], a, b),
                      BlendBilinearPortable(t[0], t[1], t[2], t[3], a, b))
                << KernelSetName(id);
        }
    }
    // Halfway both ways the four texels average, the half rounding up.
    EXPECT_EQ(BlendBilinearPortable(0x01020304, 0x02030405, 0x00000000, 0x00000001, 64, 64), 0x01010203u);
}

// Every kernel of every set the machine runs against the portable form in the table.
TEST_F(ShadingTest, EveryKernelSetsOperationsMatchTheirPortableForms) {
    // The noise has 61 texels because that is the longest count below; a longer count needs longer
    // noise.
    const auto a = NoiseTexels(61, 1);
    const auto b = NoiseTexels(61, 2);
    for (KernelSetId id : EveryKernelSet) {
        const KernelSet* kernels = FindKernelSet(id);
        if (kernels == nullptr) continue;
        // Lengths around the four- and eight-pixel blocks, so that every tail is taken.
        for (int count : {1, 3, 4, 7, 8, 9, 17, 61}) {
            for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op) {
                const TextureOperation* operation = FindTextureOperation(op);
                // Operation numbers without an entry, or without a portable form in it, have
                // nothing to compare with.
                if (operation == nullptr || operation->portable == nullptr) continue;
                std::vector<std::uint32_t> fast(count);
                std::vector<std::uint32_t> portable(count);
                kernels->Combine (*operation)(a.data(), b.data(), fast.data(), count);
                operation->portable(a.data(), b.data(), portable.data(), count);
                ASSERT_EQ(fast, portable) << KernelSetName(id) << ", op " << op << ", " << count << " pixels";
            }
            const TextureOperation& dot = *FindTextureOperation(D3DTOP_DOTPRODUCT3);
            for (std::uint32_t colour : {0xDD333333u, 0x008080FFu, 0xFFFFFFFFu, 0u, b[5]}) {
                std::vector<std::uint32_t> fast(count);
                std::vector<std::uint32_t> portable(count);
                kernels->DotWithColour(dot)(a.data(), colour, fast.data(), count);
                dot.withColourPortable(a.data(), colour, portable.data(), count);
                ASSERT_EQ(fast, portable) << KernelSetName(id) << ", colour " << colour << ", " << count << " pixels";
                // The one-colour kernel is also held against the two-array form with the colour
                // repeated count times, so the shortcut must agree with the operation it stands
                // for.
                dot.portable(a.data(), std::vector<std::uint32_t>(count, colour).data(), portable.data(), count);
                ASSERT_EQ(fast, portable) << KernelSetName(id) << ", colour " << colour << ", " << count << " pixels";
            }
            // The merge works in place, so each form gets its own copy of the same texels. For a
            // count of 17, that is the first 17 of b.
            std::vector<std::uint32_t> merged(b.begin(), b.begin() + count);
            std::vector<std::uint32_t> portable(merged);
            kernels->mergeAlpha(a.data(), merged.data(), count);
            MergeAlphaPortable(a.data(), portable.data(), count);
            ASSERT_EQ(merged, portable) << KernelSetName(id) << ", " << count << " pixels";
        }
    }
}

}  // namespace
