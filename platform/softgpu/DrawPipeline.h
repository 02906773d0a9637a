// The shading of a draw, resolved once from the device state: which attributes are
// interpolated, which stages sample which texture with which filter, which operation
// each stage runs on which arguments, and how the result reaches the target. Spans
// are then shaded by running the picked loops in turn.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/softgpu/DeviceState.h"
#include "platform/softgpu/SoftTexture.h"
#include "platform/softgpu/SpanKernels.h"

// A linear function of the screen position: value at the primitive's origin plus the
// change per pixel along x and y.
struct AttributePlane {
    double atOrigin = 0.0;
    double perX = 0.0;
    double perY = 0.0;
};

inline constexpr int ColourChannels = 4;
inline constexpr int CoordinateSets = 8;

// What a triangle or point hands to the pipeline. With perspective set, every
// attribute plane holds attribute * rhw and rhw has its own plane; otherwise the
// attributes are planes of their own values.
struct PrimitivePlanes {
    double originX = 0.0;
    double originY = 0.0;
    // A point inside the primitive, where the texture footprint is judged.
    double centreX = 0.0;
    double centreY = 0.0;
    // The bounding box of the primitive, in pixels.
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    bool perspective = false;
    AttributePlane rhw;
    // Channels in memory order: blue, green, red, alpha; values 0..255.
    AttributePlane diffuse[ColourChannels];
    AttributePlane specular[ColourChannels];
    AttributePlane u[CoordinateSets];
    AttributePlane v[CoordinateSets];
    // The colours of the vertex that flat shading takes: a triangle's first, a fan
    // triangle's second, a point's own.
    std::uint32_t flatDiffuse = 0;
    std::uint32_t flatSpecular = 0;
};

struct PipelineInputs {
    const RenderStates& renderStates;
    const StageStates& stageStates;
    SoftTexture* const* textures;  // one per stage slot, null when unbound
    UINT stageCount;
    bool hasSpecular;  // whether the vertex format carries a specular colour
};

class DrawPipeline {
public:
    // Room for spans up to maxSpan pixels; null when memory runs out.
    static std::unique_ptr<DrawPipeline> Create(int maxSpan);

    // Resolves the state of a draw. D3DERR_INVALIDCALL when a stage that runs samples a
    // locked texture.
    HRESULT Resolve(const PipelineInputs& inputs);
    // Whether a texture the resolved draw samples has been locked since.
    bool SamplesLockedTexture() const;
    // Takes the planes of the next primitive and picks each stage's filter for it.
    void BeginPrimitive(const PrimitivePlanes& planes);
    // Shades pixels x .. x + count - 1 of row y and writes them to targetRow[0..count).
    // The top byte of the written pixels carries no meaning.
    void ShadeSpan(int x, int y, int count, std::uint32_t* targetRow);

private:
    // The spans a stage reads and writes, by index: each has a buffer of its own, and a
    // texture's span may instead lie in the texture.
    enum Slot : int {
        DiffuseSlot,
        SpecularSlot,
        FactorSlot,
        // Opaque white: the specular colour of vertices that carry none.
        WhiteSlot,
        // Zero: the temporary register before a stage writes it.
        ZeroSlot,
        FirstTextureSlot,
        FirstResultSlot = FirstTextureSlot + StageSlots,
        FirstScratchSlot = FirstResultSlot + StageSlots,
        PremodulatedSlot = FirstScratchSlot + 6,
        // The two levels of a texture sampled between levels, the second's weight, and
        // the levels each pixel chose.
        FirstLevelSlot,
        SecondLevelSlot,
        LevelWeightSlot,
        LevelChoiceSlot,
        AlphaSlot,
        SpecularSumSlot,
        SourceFactorSlot,
        DestinationFactorSlot,
        BlendedSlot,
        SlotCount
    };
    // An argument the operation does not read stays on the zero span.
    struct Argument {
        int slot = ZeroSlot;
        ModifyFunction modify = nullptr;
        int modifiedSlot = DiffuseSlot;
    };
    // A stage operation as the loop that runs it: a channel operation on the first two
    // arguments, or a three-argument shape on all three.
    struct Operation {
        CombineFunction channels = nullptr;
        TernaryFunction ternary = nullptr;
        Argument args[3];
    };
    enum class AlphaResult { FromColourOp, KeepPrevious, OwnOp };
    struct StagePlan {
        Operation colour;
        // A dot product of one argument against the texture factor runs as this instead.
        DotWithColourFunction dotWithFactor = nullptr;
        int dotArgument = 0;
        AlphaResult alpha = AlphaResult::FromColourOp;
        Operation alphaOperation;
        int previousSlot = DiffuseSlot;
        int outSlot = FirstResultSlot;
        // After a PREMODULATE stage, the stage's texture is first multiplied by that
        // stage's result: the texture's slot and the result's, or -1.
        int premodulatedTexture = -1;
        int premodulatingSlot = DiffuseSlot;
        // The last stage may write straight into the target row.
        bool writesTarget = false;
    };
    // A texel position x = u * size - 0.5 as a fixed-point plane over the primitive,
    // relative to a whole pixel near its corner.
    struct PositionPlane {
        std::int64_t atBase = 0;
        std::int64_t perX = 0;
        std::int64_t perY = 0;

        bool operator==(const PositionPlane&) const = default;
    };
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
        int stage = 0;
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
        // The level a primitive samples, or two blended with the second's weight 0..255;
        // no level count for a perspective primitive with mipmapping, whose pixels each
        // find their levels.
        LevelPlan levels[2];
        int levelCount = 1;
        std::uint32_t secondWeight = 0;
    };

    // A sampler's filtered texels, kept from primitive to primitive: where a primitive
    // samples the same texture level with the same contents, filter, address modes and
    // texel positions over the same box as the one before, the pixels that one filtered
    // are read back instead of filtered again. Affine primitives of one level only.
    struct ReuseKey {
        const SoftTexture* texture = nullptr;
        std::uint64_t contentsVersion = 0;
        SampleFunction sample = nullptr;
        SamplerSource source{};
        PositionPlane x;
        PositionPlane y;
        // The box of pixels kept, from the primitive's base pixel.
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t columns = 0;
        std::int32_t rows = 0;

        bool operator==(const ReuseKey&) const = default;
    };
    struct TexelReuse {
        // Set for the primitive being drawn when its texels may be kept and read back.
        bool active = false;
        ReuseKey key;
        std::unique_ptr<std::uint32_t[]> texels;
        // The columns [first, end) of each row of the box that hold filtered texels.
        std::unique_ptr<std::int32_t[]> rowFirst;
        std::unique_ptr<std::int32_t[]> rowEnd;
    };
    // The largest box kept, in pixels and in rows: a quarter of a million texels a sampler.
    static constexpr std::int64_t ReusedTexelLimit = std::int64_t{1} << 18;
    static constexpr std::int64_t ReusedRowLimit = 4096;

    explicit DrawPipeline(int maxSpan);
    // Where an argument's source lies for a stage: the registers so far and whether the
    // stage has a texture.
    struct StageSources {
        int stage;
        int currentSlot;
        int tempSlot;
        bool textureBound;
    };
    int SourceSlot(DWORD argument, const StageSources& sources);
    Argument MakeArgument(DWORD argument, const StageSources& sources, int& scratchUsed);
    const std::uint32_t* ArgumentSpan(const Argument& argument, int count);
    void RunOperation(const Operation& operation, std::uint32_t* out, int count);
    // The level or two levels a footprint samples, the second's weight, and whether the
    // texture is minified there.
    struct LevelChoice {
        UINT first = 0;
        UINT second = 0;
        std::uint32_t secondWeight = 0;
        bool minified = false;
    };
    static SamplerSource LevelSource(const SamplerPlan& sampler, UINT level);
    static LevelChoice ChooseLevels(const SamplerPlan& sampler, double alongX, double alongY);
    void PlanLevels(SamplerPlan& sampler, double alongX, double alongY);
    // One level's texels for a span through the sampler's active filter: in out, or
    // where the filter gives them without a copy.
    const std::uint32_t* SampleLevel(const SamplerPlan& sampler, const LevelPlan& level, int x, int y, int count,
                                     std::int64_t* columns, std::uint32_t* out);
    // A one-level sampler's texels for a span: read back from its kept box where that
    // holds them already, sampled (and kept, inside the box) otherwise.
    const std::uint32_t* SampleKeeping(int samplerIndex, int x, int y, int count, std::int64_t* columns);
    void SampleWithPixelFootprints(const SamplerPlan& sampler, int x, int y, int count, std::int64_t* xs,
                                   std::int64_t* ys, std::uint32_t* out);
    void PlanPositions(int coordinateSet, LevelPlan& level) const;
    void PlanReuse(int samplerIndex);
    void FillColour(const AttributePlane (&planes)[ColourChannels], std::uint32_t flat, int x, int y, int count,
                    std::uint32_t* out) const;
    // w holds 1 / rhw for each of the count pixels, as a perspective primitive needs.
    void FillCoordinates(int coordinateSet, const LevelPlan& level, int x, int y, int count, const float* w,
                         std::int64_t* xs, std::int64_t* ys, TexelCoordinates& out) const;
    // A plane's value at a point of the screen, in pixels.
    double PlaneAt(const AttributePlane& plane, double x, double y) const;

    int maxSpan_;
    std::unique_ptr<std::uint32_t[]> words_;
    std::unique_ptr<float[]> reciprocalW_;
    std::unique_ptr<std::int64_t[]> positions_;
    std::uint32_t* buffers_[SlotCount] = {};
    const std::uint32_t* spans_[SlotCount] = {};

    PrimitivePlanes planes_;
    std::int32_t baseX_ = 0;
    std::int32_t baseY_ = 0;
    bool flatShading_ = false;
    bool needDiffuse_ = false;
    bool needSpecular_ = false;
    bool hasSpecular_ = false;
    // The factor the factor span holds.
    std::uint32_t textureFactor_ = 0xFFFFFFFFu;
    int samplerCount_ = 0;
    SamplerPlan samplers_[StageSlots];
    TexelReuse reuse_[StageSlots];
    int stageCount_ = 0;
    StagePlan stages_[StageSlots];
    CombineFunction premodulate_ = CombineFor(D3DTOP_MODULATE);
    // The slot of the finished colour, unless the last stage wrote the target itself.
    int finalSlot_ = DiffuseSlot;
    bool finalWritten_ = false;
    bool addSpecular_ = false;
    bool blend_ = false;
    FactorFunction sourceFactorFunction_ = nullptr;
    FactorFunction destinationFactorFunction_ = nullptr;
    // The channels written: red, green and blue take a plain copy.
    std::uint32_t writeMask_ = 0;
    // With the alpha test on, only pixels whose alpha passes are written.
    AlphaTestedStoreFunction alphaTestedStore_ = nullptr;
    std::uint32_t alphaReference_ = 0;
};
