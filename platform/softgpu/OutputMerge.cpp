// Resolving the output merge and running it over a span.
#include "platform/softgpu/OutputMerge.h"

#include <cstring>

namespace {

constexpr std::uint32_t ColourChannelsMask = 0x00FFFFFFu;

std::uint32_t ChannelMask(DWORD colourWriteEnable) {
    std::uint32_t mask = 0;
    if (colourWriteEnable & D3DCOLORWRITEENABLE_RED) mask |= 0x00FF0000u;
    if (colourWriteEnable & D3DCOLORWRITEENABLE_GREEN) mask |= 0x0000FF00u;
    if (colourWriteEnable & D3DCOLORWRITEENABLE_BLUE) mask |= 0x000000FFu;
    return mask;
}

bool ReadsSourceAlpha(D3DBLEND factor) {
    return factor == D3DBLEND_SRCALPHA || factor == D3DBLEND_INVSRCALPHA;
}

}  // namespace

OutputMerge::OutputMerge(const KernelSet& kernels, bool fastPaths, SpanBuffers& spans)
    : kernels_(kernels),
      fastPaths_(fastPaths),
      spans_(spans),
      add_(kernels.Combine(*FindTextureOperation(D3DTOP_ADD))) {}

void OutputMerge::Resolve(const RenderStates& rs, bool hasSpecular) {
    // A vertex without a specular colour adds nothing.
    addSpecular_ = rs[D3DRS_SPECULARENABLE] != 0 && hasSpecular;
    const auto sourceBlend = static_cast<D3DBLEND>(rs[D3DRS_SRCBLEND]);
    const auto destinationBlend = static_cast<D3DBLEND>(rs[D3DRS_DESTBLEND]);
    // Blending with factors ONE and ZERO leaves the source as it is.
    const bool blendChangesNothing = fastPaths_ && sourceBlend == D3DBLEND_ONE && destinationBlend == D3DBLEND_ZERO;
    blend_ = rs[D3DRS_ALPHABLENDENABLE] != 0 && !blendChangesNothing;
    sourceFactorFunction_ = BlendFactorFor(sourceBlend);
    destinationFactorFunction_ = BlendFactorFor(destinationBlend);
    writeMask_ = ChannelMask(rs[D3DRS_COLORWRITEENABLE]);
    fullMask_ = fastPaths_ && writeMask_ == ColourChannelsMask;
    // A test that every alpha passes is no test.
    const auto alphaFunction = static_cast<D3DCMPFUNC>(rs[D3DRS_ALPHAFUNC]);
    const bool alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0 && !(fastPaths_ && alphaFunction == D3DCMP_ALWAYS);
    alphaTestedStore_ = alphaTest ? AlphaTestedStoreFor(alphaFunction) : nullptr;
    alphaReference_ = rs[D3DRS_ALPHAREF];
    // The target keeps no alpha, so the final alpha matters only to the alpha test and
    // to blend factors that read it.
    finalAlphaRead_ = alphaTest || (blend_ && (ReadsSourceAlpha(sourceBlend) || ReadsSourceAlpha(destinationBlend)));
}

void OutputMerge::Run(const ColourRegister& finished, int count, std::uint32_t* targetRow) const {
    const SpanAccess<ShadingStage::OutputMerge> access(spans_);
    const std::uint32_t* colour = access.ReadResolved(finished);
    // The alpha the test reads: adding specular keeps it, blending would not.
    const std::uint32_t* tested = colour;
    if (addSpecular_) {
        std::uint32_t* sum = access.Write(spans_.specularSum);
        add_(colour, access.Read(spans_.specular), sum, count);
        kernels_.mergeAlpha(colour, sum, count);
        colour = sum;
    }
    if (blend_) {
        // The target's pixels are the destination colour.
        std::uint32_t* sourceFactor = access.Write(spans_.sourceFactor);
        std::uint32_t* destinationFactor = access.Write(spans_.destinationFactor);
        std::uint32_t* blended = access.Write(spans_.blended);
        sourceFactorFunction_(colour, targetRow, sourceFactor, count);
        destinationFactorFunction_(colour, targetRow, destinationFactor, count);
        BlendWithFactors(colour, sourceFactor, targetRow, destinationFactor, blended, count);
        colour = blended;
    }
    if (alphaTestedStore_ != nullptr) {
        alphaTestedStore_(tested, alphaReference_, colour, targetRow, count, writeMask_);
    } else if (fullMask_) {
        std::memcpy(targetRow, colour, std::size_t(count) * sizeof *targetRow);
    } else {
        StoreMaskedColours(colour, targetRow, count, writeMask_);
    }
}
