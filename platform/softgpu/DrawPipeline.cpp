// Resolving the device state into a plan of span loops, and running it span by span.
#include "platform/softgpu/DrawPipeline.h"

#include <cmath>
#include <new>

#include "gfx/ResultCodes.h"

namespace {

constexpr int WordBuffers = 3 + StageSlots + 2 + 4 + 5;

// Which of an operation's two arguments it reads.
bool ReadsFirst(D3DTEXTUREOP op) {
    return op != D3DTOP_SELECTARG2;
}
bool ReadsSecond(D3DTEXTUREOP op) {
    return op != D3DTOP_SELECTARG1;
}

bool UsesTexture(D3DTEXTUREOP op, DWORD arg1, DWORD arg2) {
    return (ReadsFirst(op) && (arg1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
           (ReadsSecond(op) && (arg2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE);
}

// A double as a float, saturated to the float range so that the conversion is defined.
float NarrowToFloat(double value) {
    constexpr double largest = 3.0e38;
    return static_cast<float>(value > largest ? largest : (value < -largest ? -largest : value));
}

std::uint32_t ChannelMask(DWORD colourWriteEnable) {
    std::uint32_t mask = 0;
    if (colourWriteEnable & D3DCOLORWRITEENABLE_RED) mask |= 0x00FF0000u;
    if (colourWriteEnable & D3DCOLORWRITEENABLE_GREEN) mask |= 0x0000FF00u;
    if (colourWriteEnable & D3DCOLORWRITEENABLE_BLUE) mask |= 0x000000FFu;
    return mask;
}

}  // namespace

std::unique_ptr<DrawPipeline> DrawPipeline::Create(int maxSpan) {
    std::unique_ptr<DrawPipeline> pipeline(new (std::nothrow) DrawPipeline(maxSpan));
    if (!pipeline || !pipeline->words_ || !pipeline->reciprocalW_ || !pipeline->positions_) return nullptr;
    std::uint32_t* next = pipeline->words_.get();
    const auto take = [&next, maxSpan]() {
        std::uint32_t* buffer = next;
        next += maxSpan;
        return buffer;
    };
    pipeline->diffuse_ = take();
    pipeline->specular_ = take();
    pipeline->factor_ = take();
    for (auto& texels : pipeline->texels_) texels = take();
    for (auto& result : pipeline->results_) result = take();
    for (auto& scratch : pipeline->scratch_) scratch = take();
    pipeline->alphaScratch_ = take();
    pipeline->finalScratch_ = take();
    pipeline->sourceFactor_ = take();
    pipeline->destinationFactor_ = take();
    pipeline->blended_ = take();
    return pipeline;
}

DrawPipeline::DrawPipeline(int maxSpan)
    : maxSpan_(maxSpan),
      words_(new (std::nothrow) std::uint32_t[std::size_t(maxSpan) * WordBuffers]),
      reciprocalW_(new (std::nothrow) float[std::size_t(maxSpan)]),
      positions_(new (std::nothrow) std::int64_t[std::size_t(maxSpan) * 2 * StageSlots]) {}

const std::uint32_t* DrawPipeline::SourceBuffer(DWORD argument, int stage, const std::uint32_t* current) {
    switch (argument & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            needDiffuse_ = true;
            return diffuse_;
        case D3DTA_SPECULAR:
            needSpecular_ = true;
            return specular_;
        case D3DTA_TFACTOR:
            return factor_;
        case D3DTA_TEXTURE:
            return texels_[stage];
        default:
            if (current == diffuse_) needDiffuse_ = true;
            return current;
    }
}

DrawPipeline::Argument DrawPipeline::MakeArgument(DWORD argument, int stage, const std::uint32_t* current,
                                                  int& scratchUsed) {
    Argument made;
    made.source = SourceBuffer(argument, stage, current);
    made.modify = ModifierFor(argument);
    if (made.modify != nullptr) made.modified = scratch_[scratchUsed++];
    return made;
}

HRESULT DrawPipeline::Resolve(const PipelineInputs& inputs) {
    const RenderStates& rs = inputs.renderStates;
    const StageStates& ss = inputs.stageStates;
    needDiffuse_ = false;
    needSpecular_ = false;
    samplerCount_ = 0;
    stageCount_ = 0;
    flatShading_ = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;

    const std::uint32_t textureFactor = rs[D3DRS_TEXTUREFACTOR];
    for (int i = 0; i < maxSpan_; ++i) factor_[i] = textureFactor;

    // Stage 0's CURRENT is the diffuse colour; each stage after it reads the one before.
    const std::uint32_t* current = diffuse_;
    for (DWORD stage = 0; stage < inputs.stageCount; ++stage) {
        const auto colourOp = static_cast<D3DTEXTUREOP>(ss.At(stage, D3DTSS_COLOROP));
        if (colourOp == D3DTOP_DISABLE) break;
        const DWORD colourArg1 = ss.At(stage, D3DTSS_COLORARG1);
        const DWORD colourArg2 = ss.At(stage, D3DTSS_COLORARG2);
        const auto alphaOp = static_cast<D3DTEXTUREOP>(ss.At(stage, D3DTSS_ALPHAOP));
        const DWORD alphaArg1 = ss.At(stage, D3DTSS_ALPHAARG1);
        const DWORD alphaArg2 = ss.At(stage, D3DTSS_ALPHAARG2);
        // The dot product fills all four channels, so the stage's alpha operation is not run.
        const bool alphaRuns = colourOp != D3DTOP_DOTPRODUCT3 && alphaOp != D3DTOP_DISABLE;
        const bool samples =
            UsesTexture(colourOp, colourArg1, colourArg2) || (alphaRuns && UsesTexture(alphaOp, alphaArg1, alphaArg2));
        SoftTexture* texture = inputs.textures[stage];
        // A stage that reads a texture none is bound to ends the cascade, with the
        // colour made so far.
        if (samples && texture == nullptr) break;
        if (samples) {
            if (texture->AnyLevelLocked()) return D3DERR_INVALIDCALL;
            const DWORD coordinateSet = ss.At(stage, D3DTSS_TEXCOORDINDEX);
            if (coordinateSet >= inputs.coordinateSets) return D3DERR_INVALIDCALL;
            const SoftTexture::LevelView level = texture->Level(0);
            SamplerPlan& sampler = samplers_[samplerCount_++];
            sampler.stage = static_cast<int>(stage);
            sampler.texture = texture;
            sampler.coordinateSet = static_cast<int>(coordinateSet);
            sampler.source = SamplerSource{level.texels, static_cast<std::int32_t>(level.width),
                                           static_cast<std::int32_t>(level.height),
                                           texture->Format() == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u};
            const auto addressU = static_cast<D3DTEXTUREADDRESS>(ss.At(stage, D3DTSS_ADDRESSU));
            const auto addressV = static_cast<D3DTEXTUREADDRESS>(ss.At(stage, D3DTSS_ADDRESSV));
            sampler.magnify = SamplerFor(static_cast<D3DTEXTUREFILTERTYPE>(ss.At(stage, D3DTSS_MAGFILTER)), addressU,
                                         addressV, sampler.source);
            sampler.minify = SamplerFor(static_cast<D3DTEXTUREFILTERTYPE>(ss.At(stage, D3DTSS_MINFILTER)), addressU,
                                        addressV, sampler.source);
            sampler.active = sampler.magnify;
        }

        StagePlan& plan = stages_[stageCount_];
        int scratchUsed = 0;
        plan.previous = current;
        plan.out = results_[stageCount_ % 2];
        plan.colourOp = CombineFor(colourOp);
        plan.colourArgs[0] = MakeArgument(colourArg1, static_cast<int>(stage), current, scratchUsed);
        plan.colourArgs[1] = MakeArgument(colourArg2, static_cast<int>(stage), current, scratchUsed);
        // An alpha operation identical to the colour one on the same alpha sources
        // already has its result in the colour operation's alpha channel.
        const DWORD sourceAndComplement = D3DTA_SELECTMASK | D3DTA_COMPLEMENT;
        const bool sameAsColour = alphaOp == colourOp &&
                                  (colourArg1 & sourceAndComplement) == (alphaArg1 & sourceAndComplement) &&
                                  (colourArg2 & sourceAndComplement) == (alphaArg2 & sourceAndComplement);
        if (!alphaRuns) {
            plan.alpha = colourOp == D3DTOP_DOTPRODUCT3 ? AlphaResult::FromColourOp : AlphaResult::KeepPrevious;
            if (plan.alpha == AlphaResult::KeepPrevious && current == diffuse_) needDiffuse_ = true;
        } else if (sameAsColour) {
            plan.alpha = AlphaResult::FromColourOp;
        } else {
            plan.alpha = AlphaResult::OwnOp;
            plan.alphaOp = CombineFor(alphaOp);
            plan.alphaArgs[0] = MakeArgument(alphaArg1, static_cast<int>(stage), current, scratchUsed);
            plan.alphaArgs[1] = MakeArgument(alphaArg2, static_cast<int>(stage), current, scratchUsed);
        }
        current = plan.out;
        ++stageCount_;
    }
    final_ = current;
    if (final_ == diffuse_) needDiffuse_ = true;

    addSpecular_ = rs[D3DRS_SPECULARENABLE] != 0;
    if (addSpecular_) needSpecular_ = true;
    const auto sourceBlend = static_cast<D3DBLEND>(rs[D3DRS_SRCBLEND]);
    const auto destinationBlend = static_cast<D3DBLEND>(rs[D3DRS_DESTBLEND]);
    // Blending with factors ONE and ZERO leaves the source as it is.
    blend_ = rs[D3DRS_ALPHABLENDENABLE] != 0 && !(sourceBlend == D3DBLEND_ONE && destinationBlend == D3DBLEND_ZERO);
    sourceFactorFunction_ = BlendFactorFor(sourceBlend);
    destinationFactorFunction_ = BlendFactorFor(destinationBlend);
    writeMask_ = ChannelMask(rs[D3DRS_COLORWRITEENABLE]);
    // The target keeps no alpha, so the final alpha matters only to blend factors that
    // read it; otherwise the last stage need not make it.
    const auto readsSourceAlpha = [](D3DBLEND factor) {
        return factor == D3DBLEND_SRCALPHA || factor == D3DBLEND_INVSRCALPHA;
    };
    const bool finalAlphaRead = blend_ && (readsSourceAlpha(sourceBlend) || readsSourceAlpha(destinationBlend));
    if (!finalAlphaRead && stageCount_ > 0) stages_[stageCount_ - 1].alpha = AlphaResult::FromColourOp;
    return D3D_OK;
}

bool DrawPipeline::SamplesLockedTexture() const {
    for (int s = 0; s < samplerCount_; ++s) {
        if (samplers_[s].texture->AnyLevelLocked()) return true;
    }
    return false;
}

void DrawPipeline::BeginPrimitive(const PrimitivePlanes& planes) {
    planes_ = planes;
    for (int s = 0; s < samplerCount_; ++s) {
        SamplerPlan& sampler = samplers_[s];
        const AttributePlane& u = planes.u[sampler.coordinateSet];
        const AttributePlane& v = planes.v[sampler.coordinateSet];
        double dudx = u.perX;
        double dudy = u.perY;
        double dvdx = v.perX;
        double dvdy = v.perY;
        if (planes.perspective) {
            // The derivative of (u * rhw) / rhw at the primitive's centre.
            const double dx = planes.centreX - planes.originX;
            const double dy = planes.centreY - planes.originY;
            const double rhw = planes.rhw.atOrigin + planes.rhw.perX * dx + planes.rhw.perY * dy;
            const double uAt = (u.atOrigin + u.perX * dx + u.perY * dy) / rhw;
            const double vAt = (v.atOrigin + v.perX * dx + v.perY * dy) / rhw;
            dudx = (u.perX - uAt * planes.rhw.perX) / rhw;
            dudy = (u.perY - uAt * planes.rhw.perY) / rhw;
            dvdx = (v.perX - vAt * planes.rhw.perX) / rhw;
            dvdy = (v.perY - vAt * planes.rhw.perY) / rhw;
        }
        const double width = sampler.source.width;
        const double height = sampler.source.height;
        const double alongX = dudx * dudx * width * width + dvdx * dvdx * height * height;
        const double alongY = dudy * dudy * width * width + dvdy * dvdy * height * height;
        // A texel as large as a pixel or larger is magnified; a NaN footprint counts as magnified too.
        const bool minified = alongX > 1.0 || alongY > 1.0;
        sampler.active = minified ? sampler.minify : sampler.magnify;
    }
}

double DrawPipeline::PlaneAt(const AttributePlane& plane, int x, int y) const {
    return plane.atOrigin + plane.perX * (x - planes_.originX) + plane.perY * (y - planes_.originY);
}

void DrawPipeline::FillColour(const AttributePlane (&planes)[ColourChannels], std::uint32_t flat, int x, int y,
                              int count, std::uint32_t* out) const {
    if (flatShading_) {
        for (int i = 0; i < count; ++i) out[i] = flat;
        return;
    }
    float start[ColourChannels];
    float step[ColourChannels];
    for (int c = 0; c < ColourChannels; ++c) {
        start[c] = NarrowToFloat(PlaneAt(planes[c], x, y));
        step[c] = NarrowToFloat(planes[c].perX);
    }
    if (planes_.perspective) {
        const float* w = reciprocalW_.get();
        for (int i = 0; i < count; ++i) {
            const float k = static_cast<float>(i);
            out[i] = ChannelByte((start[0] + k * step[0]) * w[i]) | ChannelByte((start[1] + k * step[1]) * w[i]) << 8 |
                     ChannelByte((start[2] + k * step[2]) * w[i]) << 16 |
                     ChannelByte((start[3] + k * step[3]) * w[i]) << 24;
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const float k = static_cast<float>(i);
        out[i] = ChannelByte(start[0] + k * step[0]) | ChannelByte(start[1] + k * step[1]) << 8 |
                 ChannelByte(start[2] + k * step[2]) << 16 | ChannelByte(start[3] + k * step[3]) << 24;
    }
}

// Texel-centred positions: x = u * width - 0.5, y = v * height - 0.5.
void DrawPipeline::FillCoordinates(const SamplerPlan& sampler, int x, int y, int count, std::int64_t* xs,
                                   std::int64_t* ys, TexelCoordinates& out) const {
    const AttributePlane& u = planes_.u[sampler.coordinateSet];
    const AttributePlane& v = planes_.v[sampler.coordinateSet];
    const double width = sampler.source.width;
    const double height = sampler.source.height;
    out.xs = xs;
    out.ys = ys;
    if (planes_.perspective) {
        out.stepped = false;
        const float startU = NarrowToFloat(PlaneAt(u, x, y) * width);
        const float stepU = NarrowToFloat(u.perX * width);
        const float startV = NarrowToFloat(PlaneAt(v, x, y) * height);
        const float stepV = NarrowToFloat(v.perX * height);
        const float* w = reciprocalW_.get();
        for (int i = 0; i < count; ++i) {
            const float k = static_cast<float>(i);
            xs[i] = TexelPosition(double{(startU + k * stepU) * w[i]} - 0.5);
            ys[i] = TexelPosition(double{(startV + k * stepV) * w[i]} - 0.5);
        }
        return;
    }
    const double startX = PlaneAt(u, x, y) * width - 0.5;
    const double stepX = u.perX * width;
    const double startY = PlaneAt(v, x, y) * height - 0.5;
    const double stepY = v.perX * height;
    const double last = count - 1;
    const auto inside = [](double position) { return position > -PositionLimit && position < PositionLimit; };
    // Within the limit at both ends, every position between is too: step in fixed point.
    out.stepped = inside(startX) && inside(startY) && inside(startX + last * stepX) && inside(startY + last * stepY);
    if (out.stepped) {
        out.x = TexelPosition(startX);
        out.y = TexelPosition(startY);
        out.dx = count > 1 ? static_cast<std::int64_t>(std::floor(stepX * PositionOne + 0.5)) : 0;
        out.dy = count > 1 ? static_cast<std::int64_t>(std::floor(stepY * PositionOne + 0.5)) : 0;
        return;
    }
    for (int i = 0; i < count; ++i) {
        xs[i] = TexelPosition(startX + i * stepX);
        ys[i] = TexelPosition(startY + i * stepY);
    }
}

void DrawPipeline::ShadeSpan(int x, int y, int count, std::uint32_t* targetRow) {
    if (planes_.perspective) {
        const float start = NarrowToFloat(PlaneAt(planes_.rhw, x, y));
        const float step = NarrowToFloat(planes_.rhw.perX);
        float* w = reciprocalW_.get();
        for (int i = 0; i < count; ++i) w[i] = 1.0f / (start + static_cast<float>(i) * step);
    }
    if (needDiffuse_) FillColour(planes_.diffuse, planes_.flatDiffuse, x, y, count, diffuse_);
    if (needSpecular_) FillColour(planes_.specular, planes_.flatSpecular, x, y, count, specular_);

    for (int s = 0; s < samplerCount_; ++s) {
        const SamplerPlan& sampler = samplers_[s];
        std::int64_t* columns = positions_.get() + std::size_t(2 * s) * maxSpan_;
        TexelCoordinates coordinates;
        FillCoordinates(sampler, x, y, count, columns, columns + maxSpan_, coordinates);
        sampler.active(sampler.source, coordinates, texels_[sampler.stage], count);
    }

    const auto argumentSpan = [count](const Argument& argument) -> const std::uint32_t* {
        if (argument.modify == nullptr) return argument.source;
        argument.modify(argument.source, argument.modified, count);
        return argument.modified;
    };
    for (int s = 0; s < stageCount_; ++s) {
        const StagePlan& plan = stages_[s];
        plan.colourOp(argumentSpan(plan.colourArgs[0]), argumentSpan(plan.colourArgs[1]), plan.out, count);
        if (plan.alpha == AlphaResult::KeepPrevious) {
            MergeAlpha(plan.previous, plan.out, count);
        } else if (plan.alpha == AlphaResult::OwnOp) {
            plan.alphaOp(argumentSpan(plan.alphaArgs[0]), argumentSpan(plan.alphaArgs[1]), alphaScratch_, count);
            MergeAlpha(alphaScratch_, plan.out, count);
        }
    }

    const std::uint32_t* colour = final_;
    if (addSpecular_) {
        AddSpecular(colour, specular_, finalScratch_, count);
        colour = finalScratch_;
    }
    if (blend_) {
        // The target's pixels are the destination colour.
        sourceFactorFunction_(colour, targetRow, sourceFactor_, count);
        destinationFactorFunction_(colour, targetRow, destinationFactor_, count);
        BlendWithFactors(colour, sourceFactor_, targetRow, destinationFactor_, blended_, count);
        colour = blended_;
    }
    if (writeMask_ == 0x00FFFFFFu) {
        StoreColours(colour, targetRow, count);
    } else {
        StoreMaskedColours(colour, targetRow, count, writeMask_);
    }
}
