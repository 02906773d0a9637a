// The shading unit's span executor. It keeps the draw's derived state in three parts,
// each resolved again only when its own states change: the stage cascade, the samplers
// and the output merge. Per primitive it takes the attribute planes; per span it
// interpolates the colours, samples the textures, runs the cascade and merges the
// result into the target row.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/softgpu/AttributePlanes.h"
#include "platform/softgpu/DeviceState.h"
#include "platform/softgpu/KernelSet.h"
#include "platform/softgpu/OutputMerge.h"
#include "platform/softgpu/SoftTexture.h"
#include "platform/softgpu/SpanBuffers.h"
#include "platform/softgpu/StageCascade.h"
#include "platform/softgpu/TextureSampling.h"

struct PipelineInputs {
    const RenderStates& renderStates;
    const StageStates& stageStates;
    SoftTexture* const* textures;  // one per stage slot, null when unbound
    UINT stageCount;
    bool hasSpecular;  // whether the vertex format carries a specular colour
};

class DrawPipeline {
public:
    // Room for spans up to maxSpan pixels, shading with the kernels, with or without the
    // fast paths; null when memory runs out.
    static std::unique_ptr<DrawPipeline> Create(int maxSpan, const KernelSet& kernels, bool fastPaths);

    // What changed since the last draw: each marks the parts that depend on it.
    void RenderStateChanged() { outputMergeChanged_ = true; }
    void StageStateChanged(D3DTEXTURESTAGESTATETYPE type);
    void TextureChanged() { stagesChanged_ = true; }
    void VertexFormatChanged() {
        stagesChanged_ = true;
        outputMergeChanged_ = true;
    }
    // Resolves what changed before a draw. D3DERR_INVALIDCALL when a texture the draw
    // samples is locked.
    HRESULT Prepare(const PipelineInputs& inputs);
    // Takes the planes of the next primitive and picks each sampler's filter for it.
    void BeginPrimitive(const PrimitivePlanes& planes);
    // Shades pixels x .. x + count - 1 of row y and writes them to targetRow[0..count).
    // The top byte of the written pixels carries no meaning.
    void ShadeSpan(int x, int y, int count, std::uint32_t* targetRow);

private:
    DrawPipeline(const KernelSet& kernels, bool fastPaths);
    void FillColour(const AttributePlane (&planes)[ColourChannels], std::uint32_t flat, int x, int y, int count,
                    std::uint32_t* out) const;

    const KernelSet& kernels_;
    const bool fastPaths_;
    SpanBuffers spans_;
    bool stagesChanged_ = true;
    bool samplersChanged_ = true;
    bool outputMergeChanged_ = true;

    // Per state change.
    StageCascade cascade_;
    TextureSampling sampling_;
    OutputMerge merge_;
    bool flatShading_ = false;
    bool needSpecular_ = false;
    // The factor the factor span holds.
    std::uint32_t textureFactor_ = 0xFFFFFFFFu;

    // Per primitive.
    PrimitivePlanes planes_;
};
