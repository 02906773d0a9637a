// Running a draw span by span: interpolation of the colours, then the samplers, the
// cascade and the output merge.
#include "platform/softgpu/DrawPipeline.h"

#include <cmath>
#include <new>

#include "gfx/ResultCodes.h"
#include "platform/softgpu/ChannelArithmetic.h"

// Gives null when either the object or its spans cannot be allocated; the unique_ptr frees a
// half-made pipeline. The factor span is filled here with the initial textureFactor_, because
// Prepare refills it only when the factor differs from that member. The white and zero spans are
// filled here and not again in Prepare or ShadeSpan.
std::unique_ptr<DrawPipeline> DrawPipeline::Create(int maxSpan, const KernelSet& kernels, bool fastPaths) {
    std::unique_ptr<DrawPipeline> pipeline(new (std::nothrow) DrawPipeline(kernels, fastPaths));
    if (!pipeline || !pipeline->spans_.Allocate(maxSpan)) return nullptr;
    SpanBuffers& spans = pipeline->spans_;
    const SpanAccess<ShadingStage::Preparation> preparation(spans);
    kernels.fillPixels(preparation.Write(spans.factor), std::size_t(maxSpan), pipeline->textureFactor_);
    kernels.fillPixels(preparation.Write(spans.white), std::size_t(maxSpan), 0xFFFFFFFFu);
    kernels.fillPixels(preparation.Write(spans.zero), std::size_t(maxSpan), 0u);
    return pipeline;
}

// The cascade, the samplers and the merge are handed the same spans_, through which they pass
// pixels on. The spans are not allocated yet at this point; Create does that next.
DrawPipeline::DrawPipeline(const KernelSet& kernels, bool fastPaths)
    : kernels_(kernels),
      fastPaths_(fastPaths),
      cascade_(kernels, fastPaths, spans_),
      sampling_(kernels, fastPaths, spans_),
      merge_(kernels, fastPaths, spans_) {}

// The listed states touch only the samplers. Any other state takes the costlier mark, which makes
// Prepare resolve the samplers too, so a state not listed here costs time but not correctness.
void DrawPipeline::StageStateChanged(D3DTEXTURESTAGESTATETYPE type) {
    switch (type) {
        case D3DTSS_TEXCOORDINDEX:
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
        case D3DTSS_BORDERCOLOR:
        case D3DTSS_MAGFILTER:
        case D3DTSS_MINFILTER:
        case D3DTSS_MIPFILTER:
        case D3DTSS_MIPMAPLODBIAS:
        case D3DTSS_MAXMIPLEVEL:
            samplersChanged_ = true;
            break;
        default:
            stagesChanged_ = true;
            break;
    }
}

HRESULT DrawPipeline::Prepare(const PipelineInputs& inputs) {
    // The general way resolves everything at every draw, change marks or not.
    if (!fastPaths_) stagesChanged_ = samplersChanged_ = outputMergeChanged_ = true;
    // Taken before the marks are used up. A change of samplers alone leaves the link between
    // cascade and merge as it was.
    const bool linkChanged = stagesChanged_ || outputMergeChanged_;
    if (stagesChanged_) {
        // Has to precede the samplers' Resolve, which takes its list of sampling stages from the
        // cascade.
        cascade_.Resolve(CascadeInputs{inputs.stageStates, inputs.textures, inputs.stageCount, inputs.hasSpecular});
        // The samplers serve the stages that sample.
        samplersChanged_ = true;
    }
    if (samplersChanged_) {
        sampling_.Resolve(inputs.stageStates, cascade_.SamplingStages(), cascade_.SamplingStageCount());
    }
    if (outputMergeChanged_) {
        const RenderStates& rs = inputs.renderStates;
        merge_.Resolve(rs, inputs.hasSpecular);
        flatShading_ = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
        // The factor's span is filled again only when the factor changes.
        if (rs[D3DRS_TEXTUREFACTOR] != textureFactor_) {
            textureFactor_ = rs[D3DRS_TEXTUREFACTOR];
            const SpanAccess<ShadingStage::Preparation> preparation(spans_);
            kernels_.fillPixels(preparation.Write(spans_.factor), std::size_t(spans_.MaxSpan()), textureFactor_);
        }
    }
    if (linkChanged) {
        // What the cascade must deliver depends on the merge, so both are resolved before they are
        // linked, and a change to either links them again.
        cascade_.Link(merge_.ReadsFinalAlpha(), merge_.TakesColourAsItIs());
        needSpecular_ = cascade_.NeedsSpecular() || merge_.AddsSpecular();
    }
    // The marks are cleared even if the draw is then refused. The lock is asked about at every
    // Prepare, so locking or unlocking a texture needs no mark.
    stagesChanged_ = samplersChanged_ = outputMergeChanged_ = false;
    return sampling_.SamplesLockedTexture() ? D3DERR_INVALIDCALL : D3D_OK;
}

void DrawPipeline::BeginPrimitive(const PrimitivePlanes& planes) {
    planes_ = planes;
    // The floor matters for negative positions: -0.5 gives -1, where the cast alone would give 0.
    sampling_.BeginPrimitive(planes_, static_cast<std::int32_t>(std::floor(planes.minX)),
                             static_cast<std::int32_t>(std::floor(planes.minY)));
}

void DrawPipeline::FillColour(const AttributePlane (&planes)[ColourChannels], std::uint32_t flat, int x, int y,
                              int count, std::uint32_t* out) const {
    // One colour covers the whole span, so neither the planes nor the w span are read.
    if (flatShading_) {
        for (int i = 0; i < count; ++i) out[i] = flat;
        return;
    }
    float start[ColourChannels];
    float step[ColourChannels];
    for (int c = 0; c < ColourChannels; ++c) {
        start[c] = NarrowToFloat(PlaneAt(planes[c], planes_, x, y));
        step[c] = NarrowToFloat(planes[c].perX);
    }
    // Relies on ShadeSpan having filled the w span for these same pixels. The planes then hold the
    // colour divided by w: a plane value of 20 where w is 4 gives 80.
    if (planes_.perspective) {
        const float* w = spans_.ReciprocalW();
        for (int i = 0; i < count; ++i) {
            const float k = static_cast<float>(i);
            out[i] = ChannelByte((start[0] + k * step[0]) * w[i]) | ChannelByte((start[1] + k * step[1]) * w[i]) << 8 |
                     ChannelByte((start[2] + k * step[2]) * w[i]) << 16 |
                     ChannelByte((start[3] + k * step[3]) * w[i]) << 24;
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Each pixel is computed from the start, not by adding the step to its neighbour, so
        // rounding errors do not build up along the span.
        const float k = static_cast<float>(i);
        out[i] = ChannelByte(start[0] + k * step[0]) | ChannelByte(start[1] + k * step[1]) << 8 |
                 ChannelByte(start[2] + k * step[2]) << 16 | ChannelByte(start[3] + k * step[3]) << 24;
    }
}

void DrawPipeline::ShadeSpan(int x, int y, int count, std::uint32_t* targetRow) {
    spans_.BeginSpan();
    if (planes_.perspective) {
        const float start = NarrowToFloat(PlaneAt(planes_.rhw, planes_, x, y));
        const float step = NarrowToFloat(planes_.rhw.perX);
        float* w = spans_.ReciprocalW();
        // With a start of 0.5 and a step of 0.25, the third pixel has 1 / (0.5 + 2 * 0.25) = 1.
        // This loop comes first because the colours below read w.
        for (int i = 0; i < count; ++i) w[i] = 1.0f / (start + static_cast<float>(i) * step);
    }
    // The interpolation writes the colours that the cascade or the output merge reads.
    const SpanAccess<ShadingStage::Interpolation> interpolation(spans_);
    if (cascade_.NeedsDiffuse()) {
        FillColour(planes_.diffuse, planes_.flatDiffuse, x, y, count, interpolation.Write(spans_.diffuse));
    }
    if (needSpecular_) {
        FillColour(planes_.specular, planes_.flatSpecular, x, y, count, interpolation.Write(spans_.specular));
    }
    sampling_.SampleSpan(x, y, count);
    cascade_.Run(count, targetRow, textureFactor_);
    // The cascade gets the target row because it may write the finished pixels there itself;
    // merging after that would apply the output stage twice.
    if (!cascade_.FinalWritten()) merge_.Run(cascade_.FinalSpan(), count, targetRow);
}
