// Resolving the device state into a plan of span loops, and running it span by span.
#include "platform/softgpu/DrawPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/BitCast.h"
#include "gfx/ResultCodes.h"

namespace {

constexpr std::uint32_t ColourChannelsMask = 0x00FFFFFFu;

// Every operation as one shape over up to three arguments: a channel operation on
// (first, second), or MultiplyAdd or Lerp on (x, y, z). The operations that weigh by an
// alpha or by a complement name that argument again with the modifiers that make it.
struct OperationShape {
    D3DTEXTUREOP channelOp = D3DTOP_SELECTARG1;
    TernaryFunction ternary = nullptr;
    DWORD args[3] = {};
};

OperationShape ShapeOf(D3DTEXTUREOP op, DWORD arg0, DWORD arg1, DWORD arg2) {
    constexpr DWORD alpha = D3DTA_ALPHAREPLICATE;
    constexpr DWORD inverse = D3DTA_COMPLEMENT;
    switch (op) {
        // arg1 + arg2 - arg1 * arg2 = arg1 + (1 - arg1) * arg2
        case D3DTOP_ADDSMOOTH:
            return {op, MultiplyAdd, {arg1, arg1 ^ inverse, arg2}};
        // arg1 * a + arg2 * (1 - a), a the alpha of the named source
        case D3DTOP_BLENDDIFFUSEALPHA:
            return {op, Lerp, {D3DTA_DIFFUSE | alpha, arg1, arg2}};
        case D3DTOP_BLENDTEXTUREALPHA:
            return {op, Lerp, {D3DTA_TEXTURE | alpha, arg1, arg2}};
        case D3DTOP_BLENDFACTORALPHA:
            return {op, Lerp, {D3DTA_TFACTOR | alpha, arg1, arg2}};
        case D3DTOP_BLENDCURRENTALPHA:
            return {op, Lerp, {D3DTA_CURRENT | alpha, arg1, arg2}};
        // arg1 + arg2 * (1 - texture alpha)
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return {op, MultiplyAdd, {arg1, D3DTA_TEXTURE | alpha | inverse, arg2}};
        // arg1.rgb + arg1.a * arg2.rgb
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            return {op, MultiplyAdd, {arg1, arg1 | alpha, arg2}};
        // arg1.rgb * arg2.rgb + arg1.a
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            return {op, MultiplyAdd, {arg1 | alpha, arg1, arg2}};
        // (1 - arg1.a) * arg2.rgb + arg1.rgb
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            return {op, MultiplyAdd, {arg1, (arg1 | alpha) ^ inverse, arg2}};
        // (1 - arg1.rgb) * arg2.rgb + arg1.a
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            return {op, MultiplyAdd, {arg1 | alpha, arg1 ^ inverse, arg2}};
        // arg0 + arg1 * arg2
        case D3DTOP_MULTIPLYADD:
            return {op, MultiplyAdd, {arg0, arg1, arg2}};
        // arg0 * arg1 + (1 - arg0) * arg2
        case D3DTOP_LERP:
            return {op, Lerp, {arg0, arg1, arg2}};
        // The stage passes its first argument on; the next stage's texture is multiplied by it.
        case D3DTOP_PREMODULATE:
            return {D3DTOP_SELECTARG1, nullptr, {arg1, arg2, 0}};
        default:
            return {op, nullptr, {arg1, arg2, 0}};
    }
}

// Whether the shape reads argument i: the three-argument shapes read all, the channel
// operations both but for the selections.
bool ReadsArgument(const OperationShape& shape, int i) {
    if (shape.ternary != nullptr) return true;
    if (i == 0) return shape.channelOp != D3DTOP_SELECTARG2;
    if (i == 1) return shape.channelOp != D3DTOP_SELECTARG1;
    return false;
}

bool ReadsTexture(const OperationShape& shape) {
    for (int i = 0; i < 3; ++i) {
        if (ReadsArgument(shape, i) && (shape.args[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) return true;
    }
    return false;
}

// Whether an alpha operation computes what the colour operation already leaves in its
// alpha channel: the same shape on the same sources with the same complements (an
// alpha replicated onto the alpha channel is itself).
bool SameInAlpha(const OperationShape& colour, const OperationShape& alpha) {
    if (colour.channelOp != alpha.channelOp || colour.ternary != alpha.ternary) return false;
    constexpr DWORD sourceAndComplement = D3DTA_SELECTMASK | D3DTA_COMPLEMENT;
    for (int i = 0; i < 3; ++i) {
        if (ReadsArgument(colour, i) &&
            (colour.args[i] & sourceAndComplement) != (alpha.args[i] & sourceAndComplement)) {
            return false;
        }
    }
    return true;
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

std::int64_t FixedStep(double texelsPerPixel) {
    return static_cast<std::int64_t>(std::floor(texelsPerPixel * PositionOne + 0.5));
}

}  // namespace

std::unique_ptr<DrawPipeline> DrawPipeline::Create(int maxSpan) {
    std::unique_ptr<DrawPipeline> pipeline(new (std::nothrow) DrawPipeline(maxSpan));
    if (!pipeline || !pipeline->words_ || !pipeline->reciprocalW_ || !pipeline->positions_) return nullptr;
    for (int slot = 0; slot < SlotCount; ++slot) {
        pipeline->buffers_[slot] = pipeline->words_.get() + std::size_t(slot) * maxSpan;
        pipeline->spans_[slot] = pipeline->buffers_[slot];
    }
    FillPixels(pipeline->buffers_[FactorSlot], std::size_t(maxSpan), pipeline->textureFactor_);
    FillPixels(pipeline->buffers_[WhiteSlot], std::size_t(maxSpan), 0xFFFFFFFFu);
    FillPixels(pipeline->buffers_[ZeroSlot], std::size_t(maxSpan), 0u);
    return pipeline;
}

DrawPipeline::DrawPipeline(int maxSpan)
    : maxSpan_(maxSpan),
      words_(new (std::nothrow) std::uint32_t[std::size_t(maxSpan) * SlotCount]),
      reciprocalW_(new (std::nothrow) float[std::size_t(maxSpan)]),
      positions_(new (std::nothrow) std::int64_t[std::size_t(maxSpan) * 2 * StageSlots]) {}

int DrawPipeline::SourceSlot(DWORD argument, const StageSources& sources) {
    switch (argument & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            needDiffuse_ = true;
            return DiffuseSlot;
        case D3DTA_SPECULAR:
            // A vertex without a specular colour reads white, as one without diffuse.
            if (!hasSpecular_) return WhiteSlot;
            needSpecular_ = true;
            return SpecularSlot;
        case D3DTA_TFACTOR:
            return FactorSlot;
        case D3DTA_TEXTURE:
            if (sources.textureBound) return FirstTextureSlot + sources.stage;
            // Only an alpha argument gets here without a texture: it reads the diffuse colour.
            needDiffuse_ = true;
            return DiffuseSlot;
        case D3DTA_TEMP:
            return sources.tempSlot;
        default:
            if (sources.currentSlot == DiffuseSlot) needDiffuse_ = true;
            return sources.currentSlot;
    }
}

DrawPipeline::Argument DrawPipeline::MakeArgument(DWORD argument, const StageSources& sources, int& scratchUsed) {
    Argument made;
    made.slot = SourceSlot(argument, sources);
    made.modify = ModifierFor(argument);
    if (made.modify != nullptr) made.modifiedSlot = FirstScratchSlot + scratchUsed++;
    return made;
}

HRESULT DrawPipeline::Resolve(const PipelineInputs& inputs) {
    const RenderStates& rs = inputs.renderStates;
    const StageStates& ss = inputs.stageStates;
    needDiffuse_ = false;
    needSpecular_ = false;
    hasSpecular_ = inputs.hasSpecular;
    samplerCount_ = 0;
    stageCount_ = 0;
    flatShading_ = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;

    // The factor's span is filled again only when the factor changes.
    if (rs[D3DRS_TEXTUREFACTOR] != textureFactor_) {
        textureFactor_ = rs[D3DRS_TEXTUREFACTOR];
        FillPixels(buffers_[FactorSlot], std::size_t(maxSpan_), textureFactor_);
    }

    // Stage 0's CURRENT is the diffuse colour; each stage writes CURRENT or the temporary
    // register, which starts at zero.
    int current = DiffuseSlot;
    int temp = ZeroSlot;
    // The result of the stage before, when its colour operation was PREMODULATE.
    int premodulating = -1;
    for (DWORD stage = 0; stage < inputs.stageCount; ++stage) {
        const auto colourOp = static_cast<D3DTEXTUREOP>(ss.At(stage, D3DTSS_COLOROP));
        if (colourOp == D3DTOP_DISABLE) break;
        const auto alphaOp = static_cast<D3DTEXTUREOP>(ss.At(stage, D3DTSS_ALPHAOP));
        const OperationShape colourShape = ShapeOf(colourOp, ss.At(stage, D3DTSS_COLORARG0),
                                                   ss.At(stage, D3DTSS_COLORARG1), ss.At(stage, D3DTSS_COLORARG2));
        const OperationShape alphaShape = ShapeOf(alphaOp, ss.At(stage, D3DTSS_ALPHAARG0),
                                                  ss.At(stage, D3DTSS_ALPHAARG1), ss.At(stage, D3DTSS_ALPHAARG2));
        // The dot product fills all four channels, so the stage's alpha operation is not run.
        const bool alphaRuns = colourOp != D3DTOP_DOTPRODUCT3 && alphaOp != D3DTOP_DISABLE;
        SoftTexture* texture = inputs.textures[stage];
        const bool textureBound = texture != nullptr;
        // A colour operation that reads a texture none is bound to ends the cascade,
        // with the colour made so far.
        const bool colourSamples = ReadsTexture(colourShape);
        if (colourSamples && !textureBound) break;
        const bool samples = textureBound && (colourSamples || (alphaRuns && ReadsTexture(alphaShape)));
        if (samples) {
            if (texture->AnyLevelLocked()) return D3DERR_INVALIDCALL;
            // A coordinate set the vertices lack reads (0, 0): the vertex reader leaves it so.
            const DWORD coordinateSet = ss.At(stage, D3DTSS_TEXCOORDINDEX);
            SamplerPlan& sampler = samplers_[samplerCount_++];
            sampler = SamplerPlan{};
            sampler.stage = static_cast<int>(stage);
            sampler.texture = texture;
            sampler.coordinateSet = static_cast<int>(coordinateSet);
            sampler.alphaFill = texture->Format() == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
            sampler.border = ss.At(stage, D3DTSS_BORDERCOLOR);
            sampler.levels[0].source = LevelSource(sampler, 0);
            const auto addressU = static_cast<D3DTEXTUREADDRESS>(ss.At(stage, D3DTSS_ADDRESSU));
            const auto addressV = static_cast<D3DTEXTUREADDRESS>(ss.At(stage, D3DTSS_ADDRESSV));
            sampler.magnify = SamplerFor(static_cast<D3DTEXTUREFILTERTYPE>(ss.At(stage, D3DTSS_MAGFILTER)), addressU,
                                         addressV, sampler.levels[0].source);
            sampler.minify = SamplerFor(static_cast<D3DTEXTUREFILTERTYPE>(ss.At(stage, D3DTSS_MINFILTER)), addressU,
                                        addressV, sampler.levels[0].source);
            sampler.active = sampler.magnify;
            sampler.mipFilter = static_cast<D3DTEXTUREFILTERTYPE>(ss.At(stage, D3DTSS_MIPFILTER));
            sampler.lastLevel = texture->LevelCount() - 1;
            const DWORD maxMipLevel = ss.At(stage, D3DTSS_MAXMIPLEVEL);
            sampler.firstLevel = maxMipLevel < sampler.lastLevel ? maxMipLevel : sampler.lastLevel;
            sampler.lodBias = BitCast<float>(ss.At(stage, D3DTSS_MIPMAPLODBIAS));
        }

        StagePlan& plan = stages_[stageCount_];
        plan = StagePlan{};
        plan.previousSlot = current;
        plan.outSlot = FirstResultSlot + stageCount_;
        if (samples && premodulating >= 0) {
            plan.premodulatedTexture = FirstTextureSlot + static_cast<int>(stage);
            plan.premodulatingSlot = premodulating;
        }
        const StageSources sources{static_cast<int>(stage), current, temp, textureBound};
        int scratchUsed = 0;
        const auto makeOperation = [&](const OperationShape& shape) {
            Operation made;
            made.channels = shape.ternary == nullptr ? CombineFor(shape.channelOp) : nullptr;
            made.ternary = shape.ternary;
            for (int i = 0; i < 3; ++i) {
                if (ReadsArgument(shape, i)) made.args[i] = MakeArgument(shape.args[i], sources, scratchUsed);
            }
            return made;
        };
        plan.colour = makeOperation(colourShape);
        if (colourOp == D3DTOP_DOTPRODUCT3) {
            const bool firstIsFactor = colourShape.args[0] == D3DTA_TFACTOR;
            if (firstIsFactor || colourShape.args[1] == D3DTA_TFACTOR) {
                plan.dotWithFactor = DotProduct3WithColourFor();
                plan.dotArgument = firstIsFactor ? 1 : 0;
            }
        }
        if (!alphaRuns) {
            plan.alpha = colourOp == D3DTOP_DOTPRODUCT3 ? AlphaResult::FromColourOp : AlphaResult::KeepPrevious;
            if (plan.alpha == AlphaResult::KeepPrevious && current == DiffuseSlot) needDiffuse_ = true;
        } else if (SameInAlpha(colourShape, alphaShape)) {
            plan.alpha = AlphaResult::FromColourOp;
        } else {
            plan.alpha = AlphaResult::OwnOp;
            plan.alphaOperation = makeOperation(alphaShape);
        }
        premodulating = colourOp == D3DTOP_PREMODULATE ? plan.outSlot : -1;
        if (ss.At(stage, D3DTSS_RESULTARG) == D3DTA_TEMP) {
            temp = plan.outSlot;
        } else {
            current = plan.outSlot;
        }
        ++stageCount_;
    }
    finalSlot_ = current;
    if (finalSlot_ == DiffuseSlot) needDiffuse_ = true;

    // A vertex without a specular colour adds nothing.
    addSpecular_ = rs[D3DRS_SPECULARENABLE] != 0 && hasSpecular_;
    if (addSpecular_) needSpecular_ = true;
    const auto sourceBlend = static_cast<D3DBLEND>(rs[D3DRS_SRCBLEND]);
    const auto destinationBlend = static_cast<D3DBLEND>(rs[D3DRS_DESTBLEND]);
    // Blending with factors ONE and ZERO leaves the source as it is.
    blend_ = rs[D3DRS_ALPHABLENDENABLE] != 0 && !(sourceBlend == D3DBLEND_ONE && destinationBlend == D3DBLEND_ZERO);
    sourceFactorFunction_ = BlendFactorFor(sourceBlend);
    destinationFactorFunction_ = BlendFactorFor(destinationBlend);
    writeMask_ = ChannelMask(rs[D3DRS_COLORWRITEENABLE]);
    // A test that every alpha passes is no test.
    const auto alphaFunction = static_cast<D3DCMPFUNC>(rs[D3DRS_ALPHAFUNC]);
    const bool alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0 && alphaFunction != D3DCMP_ALWAYS;
    alphaTestedStore_ = alphaTest ? AlphaTestedStoreFor(alphaFunction) : nullptr;
    alphaReference_ = rs[D3DRS_ALPHAREF];
    // The target keeps no alpha, so the final alpha matters only to the alpha test and
    // to blend factors that read it; otherwise the last stage need not make it, and when
    // it writes CURRENT with nothing after it, it writes the target itself.
    const auto readsSourceAlpha = [](D3DBLEND factor) {
        return factor == D3DBLEND_SRCALPHA || factor == D3DBLEND_INVSRCALPHA;
    };
    const bool finalAlphaRead =
        alphaTest || (blend_ && (readsSourceAlpha(sourceBlend) || readsSourceAlpha(destinationBlend)));
    finalWritten_ = false;
    if (stageCount_ > 0) {
        StagePlan& last = stages_[stageCount_ - 1];
        if (!finalAlphaRead) last.alpha = AlphaResult::FromColourOp;
        finalWritten_ =
            last.outSlot == finalSlot_ && !addSpecular_ && !blend_ && !alphaTest && writeMask_ == ColourChannelsMask;
        last.writesTarget = finalWritten_;
    }
    return D3D_OK;
}

bool DrawPipeline::SamplesLockedTexture() const {
    for (int s = 0; s < samplerCount_; ++s) {
        if (samplers_[s].texture->AnyLevelLocked()) return true;
    }
    return false;
}

void DrawPipeline::PlanPositions(int coordinateSet, LevelPlan& level) const {
    const AttributePlane& u = planes_.u[coordinateSet];
    const AttributePlane& v = planes_.v[coordinateSet];
    const double width = level.source.width;
    const double height = level.source.height;
    level.fixedPlanes = false;
    if (planes_.perspective) return;
    // A plane's extremes over the primitive lie at the corners of its bounding box, and
    // each of its terms stays within the limit across the box: no sum overflows.
    const double xPerX = u.perX * width;
    const double xPerY = u.perY * width;
    const double yPerX = v.perX * height;
    const double yPerY = v.perY * height;
    const double extentX = planes_.maxX + 1 - baseX_;
    const double extentY = planes_.maxY + 1 - baseY_;
    const auto gentle = [](double gradient, double extent) { return std::fabs(gradient) * extent < PositionLimit / 4; };
    if (!gentle(xPerX, extentX) || !gentle(yPerX, extentX) || !gentle(xPerY, extentY) || !gentle(yPerY, extentY)) {
        return;
    }
    const double baseX = baseX_;
    const double baseY = baseY_;
    const double corners[4][2] = {
        {baseX, baseY}, {planes_.maxX + 1, baseY}, {baseX, planes_.maxY + 1}, {planes_.maxX + 1, planes_.maxY + 1}};
    const auto position = [this](const AttributePlane& plane, double size, double px, double py) {
        return PlaneAt(plane, px, py) * size - 0.5;
    };
    for (const auto& corner : corners) {
        const double atX = position(u, width, corner[0], corner[1]);
        const double atY = position(v, height, corner[0], corner[1]);
        if (!(std::fabs(atX) < PositionLimit / 2 && std::fabs(atY) < PositionLimit / 2)) return;
    }
    level.fixedPlanes = true;
    level.x = PositionPlane{TexelPosition(position(u, width, baseX_, baseY_)), FixedStep(xPerX), FixedStep(xPerY)};
    level.y = PositionPlane{TexelPosition(position(v, height, baseX_, baseY_)), FixedStep(yPerX), FixedStep(yPerY)};
}

SamplerSource DrawPipeline::LevelSource(const SamplerPlan& sampler, UINT level) {
    const SoftTexture::LevelView view = sampler.texture->Level(level);
    return SamplerSource{view.texels, static_cast<std::int32_t>(view.width), static_cast<std::int32_t>(view.height),
                         sampler.alphaFill, sampler.border};
}

// The footprint of a pixel in level 0 is the longer of the texel steps along x and y
// (alongX and alongY are their squares); its base-2 logarithm plus the bias is the level
// of detail. At or below 0 the texture is magnified from the most detailed level
// allowed; above it, MIPFILTER POINT takes the nearest level and LINEAR blends the two
// around it. Without mipmapping, level 0 is minified as soon as a texel steps more than
// a pixel.
DrawPipeline::LevelChoice DrawPipeline::ChooseLevels(const SamplerPlan& sampler, double alongX, double alongY) {
    LevelChoice choice;
    if (sampler.mipFilter == D3DTEXF_NONE) {
        // A NaN footprint counts as magnified.
        choice.minified = alongX > 1.0 || alongY > 1.0;
        return choice;
    }
    const double lod = 0.5 * std::log2(alongX > alongY ? alongX : alongY) + sampler.lodBias;
    choice.minified = lod > 0.0;
    choice.first = sampler.firstLevel;
    choice.second = choice.first;
    if (!choice.minified) return choice;
    // Beyond the last level every level of detail is the same.
    const double bounded = lod < 32.0 ? lod : 32.0;
    const double whole = std::floor(sampler.mipFilter == D3DTEXF_POINT ? bounded + 0.5 : bounded);
    const auto clampLevel = [&sampler](double level) {
        const auto asLevel = static_cast<UINT>(level);
        return asLevel < sampler.firstLevel ? sampler.firstLevel
                                            : (asLevel > sampler.lastLevel ? sampler.lastLevel : asLevel);
    };
    choice.first = clampLevel(whole);
    choice.second = choice.first;
    if (sampler.mipFilter == D3DTEXF_LINEAR) {
        choice.second = clampLevel(whole + 1.0);
        choice.secondWeight = static_cast<std::uint32_t>(std::lround((bounded - whole) * 255.0));
    }
    return choice;
}

// An affine primitive has one footprint; so has a perspective one without mipmapping,
// judged at its centre. A perspective primitive with mipmapping finds its levels pixel
// by pixel as it is shaded.
void DrawPipeline::PlanLevels(SamplerPlan& sampler, double alongX, double alongY) {
    const LevelChoice choice = ChooseLevels(sampler, alongX, alongY);
    sampler.active = choice.minified ? sampler.minify : sampler.magnify;
    sampler.levelCount = choice.second != choice.first && choice.secondWeight != 0 ? 2 : 1;
    if (planes_.perspective && sampler.mipFilter != D3DTEXF_NONE) sampler.levelCount = 0;
    sampler.secondWeight = choice.secondWeight;
    sampler.levels[0].source = LevelSource(sampler, choice.first);
    sampler.levels[1].source = LevelSource(sampler, choice.second);
    for (int l = 0; l < sampler.levelCount; ++l) PlanPositions(sampler.coordinateSet, sampler.levels[l]);
}

// The footprint of each pixel from the derivatives of u = (u * rhw) / rhw there, then
// each run of pixels that share their levels and filter sampled at once; two levels
// blend with each pixel's own weight.
void DrawPipeline::SampleWithPixelFootprints(const SamplerPlan& sampler, int x, int y, int count, std::int64_t* xs,
                                             std::int64_t* ys, std::uint32_t* out) {
    const AttributePlane& u = planes_.u[sampler.coordinateSet];
    const AttributePlane& v = planes_.v[sampler.coordinateSet];
    const AttributePlane& rhw = planes_.rhw;
    const SoftTexture::LevelView top = sampler.texture->Level(0);
    const double width = top.width;
    const double height = top.height;
    const float* w = reciprocalW_.get();
    std::uint32_t* choices = buffers_[LevelChoiceSlot];
    std::uint32_t* weights = buffers_[LevelWeightSlot];
    for (int i = 0; i < count; ++i) {
        const double perRhw = w[i];
        const double uAt = PlaneAt(u, x + i, y) * perRhw;
        const double vAt = PlaneAt(v, x + i, y) * perRhw;
        const double dudx = (u.perX - uAt * rhw.perX) * perRhw * width;
        const double dudy = (u.perY - uAt * rhw.perY) * perRhw * width;
        const double dvdx = (v.perX - vAt * rhw.perX) * perRhw * height;
        const double dvdy = (v.perY - vAt * rhw.perY) * perRhw * height;
        const LevelChoice choice = ChooseLevels(sampler, dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
        // Levels are fewer than SoftTexture::MaxLevels: a byte holds each.
        choices[i] = choice.first | choice.second << 8 | (choice.minified ? 1u << 16 : 0u);
        weights[i] = choice.secondWeight * 0x01010101u;
    }
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && choices[end] == choices[start]) ++end;
        const UINT first = choices[start] & 0xFF;
        const UINT second = (choices[start] >> 8) & 0xFF;
        const SampleFunction filter = (choices[start] >> 16) != 0 ? sampler.minify : sampler.magnify;
        const int run = end - start;
        const auto sampleLevel = [&](UINT level, std::uint32_t* into) {
            LevelPlan plan;
            plan.source = LevelSource(sampler, level);
            TexelCoordinates coordinates;
            FillCoordinates(sampler.coordinateSet, plan, x + start, y, run, w + start, xs, ys, coordinates);
            const std::uint32_t* sampled = filter(plan.source, coordinates, into, run);
            if (sampled != into) std::memcpy(into, sampled, std::size_t(run) * sizeof *into);
        };
        if (second == first) {
            sampleLevel(first, out + start);
        } else {
            sampleLevel(first, buffers_[FirstLevelSlot] + start);
            sampleLevel(second, buffers_[SecondLevelSlot] + start);
            Lerp(weights + start, buffers_[SecondLevelSlot] + start, buffers_[FirstLevelSlot] + start, out + start,
                 run);
        }
        start = end;
    }
}

void DrawPipeline::BeginPrimitive(const PrimitivePlanes& planes) {
    planes_ = planes;
    baseX_ = static_cast<std::int32_t>(std::floor(planes.minX));
    baseY_ = static_cast<std::int32_t>(std::floor(planes.minY));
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
            const double rhw = PlaneAt(planes.rhw, planes.centreX, planes.centreY);
            const double uAt = PlaneAt(u, planes.centreX, planes.centreY) / rhw;
            const double vAt = PlaneAt(v, planes.centreX, planes.centreY) / rhw;
            dudx = (u.perX - uAt * planes.rhw.perX) / rhw;
            dudy = (u.perY - uAt * planes.rhw.perY) / rhw;
            dvdx = (v.perX - vAt * planes.rhw.perX) / rhw;
            dvdy = (v.perY - vAt * planes.rhw.perY) / rhw;
        }
        const SoftTexture::LevelView top = sampler.texture->Level(0);
        const double width = top.width;
        const double height = top.height;
        const double alongX = dudx * dudx * width * width + dvdx * dvdx * height * height;
        const double alongY = dudy * dudy * width * width + dvdy * dvdy * height * height;
        PlanLevels(sampler, alongX, alongY);
        PlanReuse(s);
    }
}

void DrawPipeline::PlanReuse(int samplerIndex) {
    TexelReuse& reuse = reuse_[samplerIndex];
    const SamplerPlan& sampler = samplers_[samplerIndex];
    const LevelPlan& level = sampler.levels[0];
    reuse.active = false;
    if (planes_.perspective || sampler.levelCount != 1 || !level.fixedPlanes) return;
    const std::int64_t columns = static_cast<std::int64_t>(std::floor(planes_.maxX)) - baseX_ + 1;
    const std::int64_t rows = static_cast<std::int64_t>(std::floor(planes_.maxY)) - baseY_ + 1;
    if (columns <= 0 || rows <= 0 || rows > ReusedRowLimit || columns * rows > ReusedTexelLimit) return;
    if (!reuse.texels) {
        // Made at the first primitive that can keep its texels; without the memory
        // nothing is kept.
        reuse.texels.reset(new (std::nothrow) std::uint32_t[ReusedTexelLimit]);
        reuse.rowFirst.reset(new (std::nothrow) std::int32_t[ReusedRowLimit]);
        reuse.rowEnd.reset(new (std::nothrow) std::int32_t[ReusedRowLimit]);
        if (!reuse.texels || !reuse.rowFirst || !reuse.rowEnd) {
            reuse = TexelReuse{};
            return;
        }
        reuse.key = ReuseKey{};
    }
    ReuseKey key;
    key.texture = sampler.texture;
    key.contentsVersion = sampler.texture->ContentsVersion();
    key.sample = sampler.active;
    key.source = level.source;
    key.x = level.x;
    key.y = level.y;
    key.left = baseX_;
    key.top = baseY_;
    key.columns = static_cast<std::int32_t>(columns);
    key.rows = static_cast<std::int32_t>(rows);
    if (!(key == reuse.key)) {
        reuse.key = key;
        for (std::int32_t row = 0; row < key.rows; ++row) reuse.rowFirst[row] = reuse.rowEnd[row] = 0;
    }
    reuse.active = true;
}

double DrawPipeline::PlaneAt(const AttributePlane& plane, double x, double y) const {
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
inline void DrawPipeline::FillCoordinates(int coordinateSet, const LevelPlan& level, int x, int y, int count,
                                          const float* w, std::int64_t* xs, std::int64_t* ys,
                                          TexelCoordinates& out) const {
    out.xs = xs;
    out.ys = ys;
    if (level.fixedPlanes) {
        const std::int64_t column = x - baseX_;
        const std::int64_t row = y - baseY_;
        out.stepped = true;
        out.x = level.x.atBase + level.x.perX * column + level.x.perY * row;
        out.y = level.y.atBase + level.y.perX * column + level.y.perY * row;
        out.dx = level.x.perX;
        out.dy = level.y.perX;
        return;
    }
    const AttributePlane& u = planes_.u[coordinateSet];
    const AttributePlane& v = planes_.v[coordinateSet];
    const double width = level.source.width;
    const double height = level.source.height;
    out.stepped = false;
    if (planes_.perspective) {
        const float startU = NarrowToFloat(PlaneAt(u, x, y) * width);
        const float stepU = NarrowToFloat(u.perX * width);
        const float startV = NarrowToFloat(PlaneAt(v, x, y) * height);
        const float stepV = NarrowToFloat(v.perX * height);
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
    for (int i = 0; i < count; ++i) {
        xs[i] = TexelPosition(startX + i * stepX);
        ys[i] = TexelPosition(startY + i * stepY);
    }
}

inline const std::uint32_t* DrawPipeline::ArgumentSpan(const Argument& argument, int count) {
    const std::uint32_t* source = spans_[argument.slot];
    if (argument.modify == nullptr) return source;
    argument.modify(source, buffers_[argument.modifiedSlot], count);
    return buffers_[argument.modifiedSlot];
}

inline void DrawPipeline::RunOperation(const Operation& operation, std::uint32_t* out, int count) {
    if (operation.ternary != nullptr) {
        operation.ternary(ArgumentSpan(operation.args[0], count), ArgumentSpan(operation.args[1], count),
                          ArgumentSpan(operation.args[2], count), out, count);
    } else {
        operation.channels(ArgumentSpan(operation.args[0], count), ArgumentSpan(operation.args[1], count), out, count);
    }
}

inline const std::uint32_t* DrawPipeline::SampleLevel(const SamplerPlan& sampler, const LevelPlan& level, int x, int y,
                                                      int count, std::int64_t* columns, std::uint32_t* out) {
    TexelCoordinates coordinates;
    FillCoordinates(sampler.coordinateSet, level, x, y, count, reciprocalW_.get(), columns, columns + maxSpan_,
                    coordinates);
    return sampler.active(level.source, coordinates, out, count);
}

inline const std::uint32_t* DrawPipeline::SampleKeeping(int samplerIndex, int x, int y, int count,
                                                        std::int64_t* columns) {
    const SamplerPlan& sampler = samplers_[samplerIndex];
    std::uint32_t* out = buffers_[FirstTextureSlot + sampler.stage];
    TexelReuse& reuse = reuse_[samplerIndex];
    const std::int32_t row = y - reuse.key.top;
    const std::int32_t column = x - reuse.key.left;
    if (!reuse.active || row < 0 || row >= reuse.key.rows || column < 0 || column + count > reuse.key.columns) {
        return SampleLevel(sampler, sampler.levels[0], x, y, count, columns, out);
    }
    std::uint32_t* kept = reuse.texels.get() + std::size_t(row) * reuse.key.columns + column;
    std::int32_t& first = reuse.rowFirst[row];
    std::int32_t& end = reuse.rowEnd[row];
    if (first <= column && column + count <= end) return kept;
    const std::uint32_t* sampled = SampleLevel(sampler, sampler.levels[0], x, y, count, columns, out);
    std::memcpy(kept, sampled, std::size_t(count) * sizeof *kept);
    // The row now holds this span too: joined with what it held where the two touch, in
    // its place otherwise.
    if (first < end && column <= end && column + count >= first) {
        first = std::min(first, column);
        end = std::max(end, column + count);
    } else {
        first = column;
        end = column + count;
    }
    return sampled;
}

void DrawPipeline::ShadeSpan(int x, int y, int count, std::uint32_t* targetRow) {
    if (planes_.perspective) {
        const float start = NarrowToFloat(PlaneAt(planes_.rhw, x, y));
        const float step = NarrowToFloat(planes_.rhw.perX);
        float* w = reciprocalW_.get();
        for (int i = 0; i < count; ++i) w[i] = 1.0f / (start + static_cast<float>(i) * step);
    }
    if (needDiffuse_) FillColour(planes_.diffuse, planes_.flatDiffuse, x, y, count, buffers_[DiffuseSlot]);
    if (needSpecular_) FillColour(planes_.specular, planes_.flatSpecular, x, y, count, buffers_[SpecularSlot]);

    for (int s = 0; s < samplerCount_; ++s) {
        const SamplerPlan& sampler = samplers_[s];
        std::int64_t* columns = positions_.get() + std::size_t(2 * s) * maxSpan_;
        const int slot = FirstTextureSlot + sampler.stage;
        if (sampler.levelCount == 1) {
            spans_[slot] = SampleKeeping(s, x, y, count, columns);
            continue;
        }
        spans_[slot] = buffers_[slot];
        if (sampler.levelCount == 0) {
            SampleWithPixelFootprints(sampler, x, y, count, columns, columns + maxSpan_, buffers_[slot]);
            continue;
        }
        const std::uint32_t* first =
            SampleLevel(sampler, sampler.levels[0], x, y, count, columns, buffers_[FirstLevelSlot]);
        const std::uint32_t* second =
            SampleLevel(sampler, sampler.levels[1], x, y, count, columns, buffers_[SecondLevelSlot]);
        FillPixels(buffers_[LevelWeightSlot], std::size_t(count), sampler.secondWeight * 0x01010101u);
        Lerp(buffers_[LevelWeightSlot], second, first, buffers_[slot], count);
    }

    for (int s = 0; s < stageCount_; ++s) {
        const StagePlan& plan = stages_[s];
        if (plan.premodulatedTexture >= 0) {
            premodulate_(spans_[plan.premodulatedTexture], spans_[plan.premodulatingSlot], buffers_[PremodulatedSlot],
                         count);
            spans_[plan.premodulatedTexture] = buffers_[PremodulatedSlot];
        }
        std::uint32_t* out = plan.writesTarget ? targetRow : buffers_[plan.outSlot];
        if (plan.dotWithFactor != nullptr) {
            plan.dotWithFactor(ArgumentSpan(plan.colour.args[plan.dotArgument], count), textureFactor_, out, count);
        } else {
            RunOperation(plan.colour, out, count);
        }
        if (plan.alpha == AlphaResult::KeepPrevious) {
            MergeAlpha(spans_[plan.previousSlot], out, count);
        } else if (plan.alpha == AlphaResult::OwnOp) {
            RunOperation(plan.alphaOperation, buffers_[AlphaSlot], count);
            MergeAlpha(buffers_[AlphaSlot], out, count);
        }
    }
    if (finalWritten_) return;

    const std::uint32_t* colour = spans_[finalSlot_];
    // The alpha the test reads: adding specular keeps it, blending would not.
    const std::uint32_t* tested = colour;
    if (addSpecular_) {
        AddSpecular(colour, spans_[SpecularSlot], buffers_[SpecularSumSlot], count);
        colour = buffers_[SpecularSumSlot];
    }
    if (blend_) {
        // The target's pixels are the destination colour.
        sourceFactorFunction_(colour, targetRow, buffers_[SourceFactorSlot], count);
        destinationFactorFunction_(colour, targetRow, buffers_[DestinationFactorSlot], count);
        BlendWithFactors(colour, buffers_[SourceFactorSlot], targetRow, buffers_[DestinationFactorSlot],
                         buffers_[BlendedSlot], count);
        colour = buffers_[BlendedSlot];
    }
    if (alphaTestedStore_ != nullptr) {
        alphaTestedStore_(tested, alphaReference_, colour, targetRow, count, writeMask_);
    } else if (writeMask_ == ColourChannelsMask) {
        std::memcpy(targetRow, colour, std::size_t(count) * sizeof *targetRow);
    } else {
        StoreMaskedColours(colour, targetRow, count, writeMask_);
    }
}
