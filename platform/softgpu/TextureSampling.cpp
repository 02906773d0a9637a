// The samplers: resolving their states, choosing levels by the texel footprint, planning
// fixed-point texel positions, and sampling spans (through the kept texels where they
// hold them).
#include "platform/softgpu/TextureSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/BitCast.h"
#include "platform/softgpu/ChannelArithmetic.h"

namespace {

std::int64_t FixedStep(double texelsPerPixel) {
    return static_cast<std::int64_t>(std::floor(texelsPerPixel * PositionOne + 0.5));
}

static_assert(SoftTexture::MaxLevels <= 256, "a level choice holds a level in a byte");

// Each pixel's two levels blended by the second's weight, channel by channel:
// (weight * second + (255 - weight) * first) / 255, rounded to the nearest byte.
void BlendLevels(const LevelWeight* weights, const std::uint32_t* second, const std::uint32_t* first,
                 std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t weight = weights[i].second;
        std::uint32_t blended = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t firstChannel = (first[i] >> shift) & 0xFFu;
            const std::uint32_t secondChannel = (second[i] >> shift) & 0xFFu;
            // The two weights add up to 255, so a channel's sum is at most 255 * 255 and the
            // quotient stays within its byte, never spilling into the next channel. With weight
            // 64, second 200 and first 100: (12800 + 19100) / 255 = 125.1, stored as 125.
            blended |= DivideBy255(weight * secondChannel + (255u - weight) * firstChannel) << shift;
        }
        out[i] = blended;
    }
}

}  // namespace

// Each stage given here must have a texture, since it is read without a null check, and count must
// fit the fixed sampler array. Everything a primitive decides (levels, positions, reuse) is left
// to BeginPrimitive, which has to run after this and before any span.
void TextureSampling::Resolve(const StageStates& ss, const SamplingStage* stages, int count) {
    samplerCount_ = count;
    for (int s = 0; s < count; ++s) {
        const DWORD stage = static_cast<DWORD>(stages[s].stage);
        const SoftTexture* texture = stages[s].texture;
        SamplerPlan& sampler = samplers_[s];
        // Starting from a fresh plan keeps levels and positions planned for an earlier primitive
        // from surviving a change of state.
        sampler = SamplerPlan{};
        sampler.texels = &spans_.textures[stage];
        sampler.texture = texture;
        // A coordinate set the vertices lack reads (0, 0): the vertex reader leaves it so.
        sampler.coordinateSet = static_cast<int>(ss.At(stage, D3DTSS_TEXCOORDINDEX));
        sampler.alphaFill = texture->Format() == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        sampler.border = ss.At(stage, D3DTSS_BORDERCOLOR);
        // LevelSource copies alphaFill and border out of the sampler, so both must be set before
        // this line; the filter lookups below in turn need this source.
        sampler.levels[0].source = LevelSource(sampler, 0);
        const auto addressU = static_cast<D3DTEXTUREADDRESS>(ss.At(stage, D3DTSS_ADDRESSU));
        const auto addressV = static_cast<D3DTEXTUREADDRESS>(ss.At(stage, D3DTSS_ADDRESSV));
        const auto filter = [&](D3DTEXTURESTAGESTATETYPE type) {
            return kernels_.samplerFor(static_cast<D3DTEXTUREFILTERTYPE>(ss.At(stage, type)), addressU, addressV,
                                       sampler.levels[0].source);
        };
        sampler.magnify = filter(D3DTSS_MAGFILTER);
        sampler.minify = filter(D3DTSS_MINFILTER);
        // Provisional only: PlanLevels picks between the two filters again for each primitive.
        sampler.active = sampler.magnify;
        sampler.mipFilter = static_cast<D3DTEXTUREFILTERTYPE>(ss.At(stage, D3DTSS_MIPFILTER));
        sampler.lastLevel = texture->LevelCount() - 1;
        const DWORD maxMipLevel = ss.At(stage, D3DTSS_MAXMIPLEVEL);
        // A MAXMIPLEVEL past the end of the chain falls back to the last level: 5 on a texture of
        // four levels gives level 3. ChooseLevels relies on firstLevel <= lastLevel when it
        // clamps.
        sampler.firstLevel = maxMipLevel < sampler.lastLevel ? maxMipLevel : sampler.lastLevel;
        // The state's DWORD holds the bits of a float, so it is reinterpreted rather than
        // converted: 0x3F000000 means 0.5, not 1056964608.
        sampler.lodBias = BitCast<float>(ss.At(stage, D3DTSS_MIPMAPLODBIAS));
    }
}

// Asks about any level, not just the ones in use, because the levels are chosen later, per
// primitive or per pixel.
bool TextureSampling::SamplesLockedTexture() const {
    for (int s = 0; s < samplerCount_; ++s) {
        if (samplers_[s].texture->AnyLevelLocked()) return true;
    }
    return false;
}

SamplerSource TextureSampling::LevelSource(const SamplerPlan& sampler, UINT level) {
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
TextureSampling::ChosenLevels TextureSampling::ChooseLevels(const SamplerPlan& sampler, double alongX, double alongY) {
    // The return for D3DTEXF_NONE sets only minified, so the levels and the weight keep the
    // defaults of their types there.
    ChosenLevels chosen;
    LevelChoice& choice = chosen.levels;
    if (sampler.mipFilter == D3DTEXF_NONE) {
        // A NaN footprint counts as magnified.
        choice.minified = alongX > 1.0 || alongY > 1.0;
        return chosen;
    }
    // The inputs are squared lengths, so half their logarithm stands in for a square root: 4
    // texels per pixel arrive as 16, and 0.5 * log2(16) = 2. A zero footprint gives minus infinity
    // and a NaN fails the comparison below, so both count as magnified.
    const double lod = 0.5 * std::log2(alongX > alongY ? alongX : alongY) + sampler.lodBias;
    choice.minified = lod > 0.0;
    choice.first = static_cast<std::uint8_t>(sampler.firstLevel);
    choice.second = choice.first;
    if (!choice.minified) return chosen;
    // Beyond the last level every level of detail is the same.
    const double bounded = lod < 32.0 ? lod : 32.0;
    // The bound at 32 also keeps an infinite level of detail out of the cast to UINT in
    // clampLevel. A level of detail of 1.5 becomes 2 for POINT (floor of 2.0) and 1 for LINEAR,
    // which keeps the fraction for its weight.
    const double whole = std::floor(sampler.mipFilter == D3DTEXF_POINT ? bounded + 0.5 : bounded);
    const auto clampLevel = [&sampler](double level) {
        const auto asLevel = static_cast<UINT>(level);
        return static_cast<std::uint8_t>(asLevel < sampler.firstLevel
                                             ? sampler.firstLevel
                                             : (asLevel > sampler.lastLevel ? sampler.lastLevel : asLevel));
    };
    choice.first = clampLevel(whole);
    choice.second = choice.first;
    if (sampler.mipFilter == D3DTEXF_LINEAR) {
        // A level of detail of 1.25 picks levels 1 and 2 with weight lround(0.25 * 255) = 64. Past
        // the end of the chain both clamp to the last level, and callers then see equal levels and
        // skip the blend whatever the weight.
        choice.second = clampLevel(whole + 1.0);
        chosen.weight.second = static_cast<std::uint8_t>(std::lround((bounded - whole) * 255.0));
    }
    return chosen;
}

// Keeps a pointer to planes rather than a copy, so the caller's object must stay alive and
// unchanged until the last span of the primitive has been sampled.
void TextureSampling::BeginPrimitive(const PrimitivePlanes& planes, std::int32_t baseX, std::int32_t baseY) {
    planes_ = &planes;
    baseX_ = baseX;
    baseY_ = baseY;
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
            const double rhw = PlaneAt(planes.rhw, planes, planes.centreX, planes.centreY);
            // In a perspective primitive the planes hold u * rhw, whose slope is not the slope of
            // u. The third argument is u itself at the centre, and the result still lacks one
            // division by rhw, which the four lines below supply.
            const PlaneGradient du =
                UndividedGradient(u, planes.rhw, PlaneAt(u, planes, planes.centreX, planes.centreY) / rhw);
            const PlaneGradient dv =
                UndividedGradient(v, planes.rhw, PlaneAt(v, planes, planes.centreX, planes.centreY) / rhw);
            dudx = du.perX / rhw;
            dudy = du.perY / rhw;
            dvdx = dv.perX / rhw;
            dvdy = dv.perY / rhw;
        }
        const SoftTexture::LevelView top = sampler.texture->Level(0);
        const double width = top.width;
        const double height = top.height;
        // Scaling by level 0's size turns coordinate steps into texel steps before they are
        // squared and summed: a dudx of 1/64 on a texture 256 wide is 4 texels, contributing 16.
        const double alongX = dudx * dudx * width * width + dvdx * dvdx * height * height;
        const double alongY = dudy * dudy * width * width + dvdy * dvdy * height * height;
        // Must come before PlanReuse, which reads the filter, level count and first level's
        // positions set here.
        PlanLevels(sampler, alongX, alongY);
        PlanReuse(s);
    }
}

// An affine primitive has one footprint; so has a perspective one without mipmapping,
// judged at its centre. A perspective primitive with mipmapping finds its levels pixel
// by pixel as it is shaded.
void TextureSampling::PlanLevels(SamplerPlan& sampler, double alongX, double alongY) {
    const ChosenLevels chosen = ChooseLevels(sampler, alongX, alongY);
    const LevelChoice& choice = chosen.levels;
    sampler.active = choice.minified ? sampler.minify : sampler.magnify;
    // A second weight of 0 would blend to exactly the first level, so that case is sampled as a
    // single level and can take the reuse path.
    sampler.levelCount = choice.second != choice.first && chosen.weight.second != 0 ? 2 : 1;
    // LevelsPerPixel is 0, so the loop below plans no positions, and SampleSpan, which tests for a
    // count of 1, sends the sampler on to SampleLevels.
    if (planes_->perspective && sampler.mipFilter != D3DTEXF_NONE) sampler.levelCount = LevelsPerPixel;
    sampler.secondWeight = chosen.weight;
    sampler.levels[0].source = LevelSource(sampler, choice.first);
    sampler.levels[1].source = LevelSource(sampler, choice.second);
    for (int l = 0; l < sampler.levelCount; ++l) PlanPositions(sampler.coordinateSet, sampler.levels[l]);
}

void TextureSampling::PlanPositions(int coordinateSet, LevelPlan& level) const {
    const PrimitivePlanes& planes = *planes_;
    const AttributePlane& u = planes.u[coordinateSet];
    const AttributePlane& v = planes.v[coordinateSet];
    const double width = level.source.width;
    const double height = level.source.height;
    // Cleared first so that each early return below leaves the level on the general path; x and y
    // are read only while this is set.
    level.fixedPlanes = false;
    if (planes.perspective) return;
    // A plane's extremes over the primitive lie at the corners of its bounding box, and
    // each of its terms stays within the limit across the box: no sum overflows.
    const double xPerX = u.perX * width;
    const double xPerY = u.perY * width;
    const double yPerX = v.perX * height;
    const double yPerY = v.perY * height;
    const double extentX = planes.maxX + 1 - baseX_;
    const double extentY = planes.maxY + 1 - baseY_;
    // Written so that a NaN gradient fails the test. The two terms of a position then stay under a
    // quarter of the limit each; with the base under half of it, as checked below, their sum stays
    // under the whole.
    const auto gentle = [](double gradient, double extent) { return std::fabs(gradient) * extent < PositionLimit / 4; };
    if (!gentle(xPerX, extentX) || !gentle(yPerX, extentX) || !gentle(xPerY, extentY) || !gentle(yPerY, extentY)) {
        return;
    }
    const double baseX = baseX_;
    const double baseY = baseY_;
    const double corners[4][2] = {
        {baseX, baseY}, {planes.maxX + 1, baseY}, {baseX, planes.maxY + 1}, {planes.maxX + 1, planes.maxY + 1}};
    const auto position = [&planes](const AttributePlane& plane, double size, double px, double py) {
        return PlaneAt(plane, planes, px, py) * size - 0.5;
    };
    for (const auto& corner : corners) {
        const double atX = position(u, width, corner[0], corner[1]);
        const double atY = position(v, height, corner[0], corner[1]);
        // The negated form makes a NaN position return as well, where a plain >= test would let it
        // through to the fixed-point conversion.
        if (!(std::fabs(atX) < PositionLimit / 2 && std::fabs(atY) < PositionLimit / 2)) return;
    }
    level.fixedPlanes = true;
    // The steps are rounded once and later multiplied by the column and row, so a position can
    // drift from the exact plane by up to half a fixed-point unit per pixel stepped in each
    // direction.
    level.x = PositionPlane{TexelPosition(position(u, width, baseX_, baseY_)), FixedStep(xPerX), FixedStep(xPerY)};
    level.y = PositionPlane{TexelPosition(position(v, height, baseX_, baseY_)), FixedStep(yPerX), FixedStep(yPerY)};
}

// Reuse is limited to one level on fixed planes, where a pixel's position is an exact integer
// function of its column and row. The key includes the texture's contents version as well as its
// pointer, so rewritten texels can be told from those already kept.
void TextureSampling::PlanReuse(int samplerIndex) {
    TexelReuse& reuse = reuse_[samplerIndex];
    const SamplerPlan& sampler = samplers_[samplerIndex];
    const LevelPlan& level = sampler.levels[0];
    if (!fastPaths_ || planes_->perspective || sampler.levelCount != 1 || !level.fixedPlanes) {
        reuse.Stop();
        return;
    }
    // Counts whole pixels with both ends included: baseX_ 3 and maxX 10.7 give 10 - 3 + 1 = 8
    // columns, 3 to 10.
    const std::int64_t columns = static_cast<std::int64_t>(std::floor(planes_->maxX)) - baseX_ + 1;
    const std::int64_t rows = static_cast<std::int64_t>(std::floor(planes_->maxY)) - baseY_ + 1;
    // The guard band keeps both far within 32 bits.
    reuse.Start(ReuseKey{sampler.texture, sampler.texture->ContentsVersion(), sampler.active, level.source, level.x,
                         level.y, baseX_, baseY_, static_cast<std::int32_t>(columns), static_cast<std::int32_t>(rows)});
}

// Texel-centred positions: x = u * width - 0.5, y = v * height - 0.5.
inline void TextureSampling::FillCoordinates(int coordinateSet, const LevelPlan& level, int x, int y, int count,
                                             const float* w, std::int64_t* xs, std::int64_t* ys,
                                             TexelCoordinates& out) const {
    out.xs = xs;
    out.ys = ys;
    if (level.fixedPlanes) {
        const std::int64_t column = x - baseX_;
        const std::int64_t row = y - baseY_;
        // Worked out from the primitive's base for each span, not carried over from the one
        // before, so a pixel gets the same integer position wherever its span starts. The 64-bit
        // column and row keep the products in 64 bits.
        out.x = level.x.atBase + level.x.perX * column + level.x.perY * row;
        out.y = level.y.atBase + level.y.perX * column + level.y.perY * row;
        out.dx = level.x.perX;
        out.dy = level.y.perX;
        // The general way hands the filter each pixel's position, stepped alike.
        out.stepped = fastPaths_;
        // A stepped span is described by x, y, dx and dy alone; the xs and ys arrays are left
        // unfilled, so a filter must check stepped before reading them.
        if (out.stepped) return;
        for (int i = 0; i < count; ++i) {
            xs[i] = out.x + out.dx * i;
            ys[i] = out.y + out.dy * i;
        }
        return;
    }
    const PrimitivePlanes& planes = *planes_;
    const AttributePlane& u = planes.u[coordinateSet];
    const AttributePlane& v = planes.v[coordinateSet];
    const double width = level.source.width;
    const double height = level.source.height;
    out.stepped = false;
    if (planes.perspective) {
        // The plane gives u * rhw, scaled here to texels; multiplying by w[i], which is 1 / rhw,
        // recovers the position. With u * rhw = 0.25, width 64 and w = 2: 16 * 2 - 0.5 = 31.5.
        // Since k counts from the span's start, w must point at pixel x.
        const float startU = NarrowToFloat(PlaneAt(u, planes, x, y) * width);
        const float stepU = NarrowToFloat(u.perX * width);
        const float startV = NarrowToFloat(PlaneAt(v, planes, x, y) * height);
        const float stepV = NarrowToFloat(v.perX * height);
        for (int i = 0; i < count; ++i) {
            const float k = static_cast<float>(i);
            xs[i] = TexelPosition(double{(startU + k * stepU) * w[i]} - 0.5);
            ys[i] = TexelPosition(double{(startV + k * stepV) * w[i]} - 0.5);
        }
        return;
    }
    // Reached by affine primitives whose positions failed the limits in PlanPositions. Each pixel
    // is computed from the start in double and converted on its own, so no fixed-point step is
    // ever multiplied up.
    const double startX = PlaneAt(u, planes, x, y) * width - 0.5;
    const double stepX = u.perX * width;
    const double startY = PlaneAt(v, planes, x, y) * height - 0.5;
    const double stepY = v.perX * height;
    for (int i = 0; i < count; ++i) {
        xs[i] = TexelPosition(startX + i * stepX);
        ys[i] = TexelPosition(startY + i * stepY);
    }
}

const std::uint32_t* TextureSampling::SampleLevel(int samplerIndex, const LevelPlan& level, int x, int y, int count,
                                                  std::uint32_t* out) const {
    const SamplerPlan& sampler = samplers_[samplerIndex];
    // One buffer holds both coordinates, x first and y from MaxSpan on, so count must not exceed
    // MaxSpan or the x positions would run into the y ones.
    std::int64_t* positions = spans_.PositionsOf(samplerIndex);
    TexelCoordinates coordinates;
    FillCoordinates(sampler.coordinateSet, level, x, y, count, spans_.ReciprocalW(), positions,
                    positions + spans_.MaxSpan(), coordinates);
    return sampler.active(level.source, coordinates, out, count);
}

void TextureSampling::SampleLevels(int samplerIndex, int x, int y, int count, std::uint32_t* out) const {
    const SamplerPlan& sampler = samplers_[samplerIndex];
    if (sampler.levelCount == LevelsPerPixel) {
        SampleWithPixelFootprints(samplerIndex, x, y, count, out);
        return;
    }
    const SpanAccess<ShadingStage::Sampling> access(spans_);
    const std::uint32_t* first =
        SampleLevel(samplerIndex, sampler.levels[0], x, y, count, access.Write(spans_.firstLevel));
    // This reuses the position buffer of the first call, whose filter has already run. The texels
    // need separate buffers, because both sets must exist at once for the blend.
    const std::uint32_t* second =
        SampleLevel(samplerIndex, sampler.levels[1], x, y, count, access.Write(spans_.secondLevel));
    LevelWeight* weights = access.Write(spans_.levelWeights);
    // The primitive has a single weight, repeated for each pixel because BlendLevels reads one per
    // pixel.
    std::fill_n(weights, count, sampler.secondWeight);
    BlendLevels(weights, second, first, out, count);
}

// The footprint of each pixel from the derivatives of u = (u * rhw) / rhw there, then
// each run of pixels that share their levels and filter sampled at once; two levels
// blend with each pixel's own weight.
void TextureSampling::SampleWithPixelFootprints(int samplerIndex, int x, int y, int count, std::uint32_t* out) const {
    const SamplerPlan& sampler = samplers_[samplerIndex];
    const PrimitivePlanes& planes = *planes_;
    const AttributePlane& u = planes.u[sampler.coordinateSet];
    const AttributePlane& v = planes.v[sampler.coordinateSet];
    const SoftTexture::LevelView top = sampler.texture->Level(0);
    const double width = top.width;
    const double height = top.height;
    const float* w = spans_.ReciprocalW();
    const SpanAccess<ShadingStage::Sampling> access(spans_);
    LevelChoice* choices = access.Write(spans_.levelChoices);
    LevelWeight* weights = access.Write(spans_.levelWeights);
    std::uint32_t* firstLevel = access.Write(spans_.firstLevel);
    std::uint32_t* secondLevel = access.Write(spans_.secondLevel);
    for (int i = 0; i < count; ++i) {
        const double perRhw = w[i];
        const PlaneGradient du = UndividedGradient(u, planes.rhw, PlaneAt(u, planes, x + i, y) * perRhw);
        const PlaneGradient dv = UndividedGradient(v, planes.rhw, PlaneAt(v, planes, x + i, y) * perRhw);
        const double dudx = du.perX * perRhw * width;
        const double dudy = du.perY * perRhw * width;
        const double dvdx = dv.perX * perRhw * height;
        const double dvdy = dv.perY * perRhw * height;
        // The width and height are already multiplied in, so these are the same squared texel
        // steps that BeginPrimitive passes for a whole primitive.
        const ChosenLevels chosen = ChooseLevels(sampler, dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
        choices[i] = chosen.levels;
        weights[i] = chosen.weight;
    }
    // Shared by all runs: each one fills the arrays from the beginning again, once the previous
    // run's filter has finished with them.
    std::int64_t* xs = spans_.PositionsOf(samplerIndex);
    std::int64_t* ys = xs + spans_.MaxSpan();
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && choices[end] == choices[start]) ++end;
        const UINT first = choices[start].first;
        const UINT second = choices[start].second;
        // The sampler's active filter is not used here, since it reflects only the footprint at
        // the primitive's centre, while neighbouring runs may differ.
        const SampleFunction filter = choices[start].minified ? sampler.minify : sampler.magnify;
        const int run = end - start;
        const auto sampleLevel = [&](UINT level, std::uint32_t* into) {
            // A fresh plan has fixedPlanes unset, which sends FillCoordinates to its perspective
            // branch; only perspective primitives get here.
            LevelPlan plan;
            plan.source = LevelSource(sampler, level);
            TexelCoordinates coordinates;
            // The pixel and the w pointer must advance together, because FillCoordinates indexes w
            // from the start of the run.
            FillCoordinates(sampler.coordinateSet, plan, x + start, y, run, w + start, xs, ys, coordinates);
            const std::uint32_t* sampled = filter(plan.source, coordinates, into, run);
            // The filter may return texels that lie elsewhere. The runs have to end up side by
            // side in one buffer, so such a result is copied into place.
            if (sampled != into) std::memcpy(into, sampled, std::size_t(run) * sizeof *into);
        };
        // Equal levels, as when both clamp to the last one, need no blend and go straight to the
        // output even if their weights are not zero.
        if (second == first) {
            sampleLevel(first, out + start);
        } else {
            sampleLevel(first, firstLevel + start);
            sampleLevel(second, secondLevel + start);
            BlendLevels(weights + start, secondLevel + start, firstLevel + start, out + start, run);
        }
        start = end;
    }
}
