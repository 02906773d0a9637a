// The samplers of a draw: each sampling stage's filters, address modes and mipmapping
// from the stage states (resolved when they change), the level or levels each primitive
// samples and its texel positions (planned per primitive), and the texels of each span.
#pragma once

#include <cstdint>

#include "platform/softgpu/AttributePlanes.h"
#include "platform/softgpu/DeviceState.h"
#include "platform/softgpu/KernelSet.h"
#include "platform/softgpu/SpanBuffers.h"
#include "platform/softgpu/StageCascade.h"
#include "platform/softgpu/TexelReuse.h"

class TextureSampling {
public:
    // The samplers write their texels into spans.
    TextureSampling(const KernelSet& kernels, bool fastPaths, SpanBuffers& spans)
        : kernels_(kernels), fastPaths_(fastPaths), spans_(spans) {}

    void Resolve(const StageStates& stageStates, const SamplingStage* stages, int count);
    // Whether a texture the samplers read is locked.
    bool SamplesLockedTexture() const;
    // Picks each sampler's levels, filter and positions for the primitive; base is its
    // whole pixel near the top-left corner, from which fixed-point positions step.
    void BeginPrimitive(const PrimitivePlanes& planes, std::int32_t baseX, std::int32_t baseY);
    // Points each sampling stage's texture span at its texels for pixels x .. x + count - 1
    // of row y.
    void SampleSpan(int x, int y, int count);

private:
    // One texture level a primitive samples, and its texel positions.
    struct LevelPlan {
        SamplerSource source{};
        // Set for a primitive whose positions all lie within the limit and interpolate
        // without perspective: spans then step through the planes.
        bool fixedPlanes = false;
        PositionPlane x;
        PositionPlane y;
    };
    struct SamplerPlan {
        // The span of the stage's texels.
        ColourRegister* texels = nullptr;
        int coordinateSet = 0;
        const SoftTexture* texture = nullptr;
        std::uint32_t alphaFill = 0;
        std::uint32_t border = 0;
        SampleFunction magnify = nullptr;
        SampleFunction minify = nullptr;
        SampleFunction active = nullptr;
        // Mipmapping: the filter between levels, the most detailed level allowed
        // (MAXMIPLEVEL), the least detailed one, and the bias added to the level of detail.
        D3DTEXTUREFILTERTYPE mipFilter = D3DTEXF_NONE;
        UINT firstLevel = 0;
        UINT lastLevel = 0;
        double lodBias = 0.0;
        // The level a primitive samples, or two blended with the second's weight;
        // LevelsPerPixel for a perspective primitive with mipmapping, whose pixels each
        // find their levels.
        LevelPlan levels[2];
        int levelCount = 1;
        LevelWeight secondWeight;
    };
    // The level count of a sampler whose pixels each choose their levels.
    static constexpr int LevelsPerPixel = 0;
    // The level or two levels a footprint samples, and the second's weight.
    struct ChosenLevels {
        LevelChoice levels;
        LevelWeight weight;
    };
    static SamplerSource LevelSource(const SamplerPlan& sampler, UINT level);
    static ChosenLevels ChooseLevels(const SamplerPlan& sampler, double alongX, double alongY);
    void PlanLevels(SamplerPlan& sampler, double alongX, double alongY);
    void PlanPositions(int coordinateSet, LevelPlan& level) const;
    void PlanReuse(int samplerIndex);
    // w holds 1 / rhw for each of the count pixels, as a perspective primitive needs.
    void FillCoordinates(int coordinateSet, const LevelPlan& level, int x, int y, int count, const float* w,
                         std::int64_t* xs, std::int64_t* ys, TexelCoordinates& out) const;
    // One level's texels for a span through the sampler's active filter: in out, or
    // where the filter gives them without a copy.
    const std::uint32_t* SampleLevel(int samplerIndex, const LevelPlan& level, int x, int y, int count,
                                     std::uint32_t* out) const;
    void SampleWithPixelFootprints(int samplerIndex, int x, int y, int count, std::uint32_t* out) const;
    // A span of a sampler that blends two levels or finds each pixel's levels.
    void SampleLevels(int samplerIndex, int x, int y, int count, std::uint32_t* out) const;

    const KernelSet& kernels_;
    const bool fastPaths_;
    SpanBuffers& spans_;
    const PrimitivePlanes* planes_ = nullptr;
    std::int32_t baseX_ = 0;
    std::int32_t baseY_ = 0;
    int samplerCount_ = 0;
    SamplerPlan samplers_[StageSlots];
    TexelReuse reuse_[StageSlots];
};

// Inline: it runs for every span, and most spans read their texels back.
inline void TextureSampling::SampleSpan(int x, int y, int count) {
    const SpanAccess<ShadingStage::Sampling> access(spans_);
    for (int s = 0; s < samplerCount_; ++s) {
        const SamplerPlan& sampler = samplers_[s];
        std::uint32_t* own = access.WriteResolved(*sampler.texels);
        if (sampler.levelCount == 1) {
            access.PlaceResolved(*sampler.texels, reuse_[s].Texels(x, y, count, [&]() {
                return SampleLevel(s, sampler.levels[0], x, y, count, own);
            }));
            continue;
        }
        SampleLevels(s, x, y, count, own);
    }
}
