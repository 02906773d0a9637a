// The texture stage cascade compiled from the stage states: for each stage that runs, the
// loops of its colour and alpha operations and the spans they read and write. Compiled
// when a stage state, a binding or the vertex format changes; run span by span.
#pragma once

#include <cstdint>

#include "platform/softgpu/DeviceState.h"
#include "platform/softgpu/KernelSet.h"
#include "platform/softgpu/SoftTexture.h"
#include "platform/softgpu/SpanBuffers.h"

struct CascadeInputs {
    const StageStates& stageStates;
    SoftTexture* const* textures;  // one per stage slot, null when unbound
    UINT stageCount;
    bool hasSpecular;  // whether the vertex format carries a specular colour
};

// A stage that samples its texture, in stage order.
struct SamplingStage {
    int stage = 0;
    SoftTexture* texture = nullptr;
};

class StageCascade {
public:
    StageCascade(const KernelSet& kernels, bool fastPaths);

    void Resolve(const CascadeInputs& inputs);
    // Fits the last stage to the output merge: whether anything reads the final alpha,
    // and whether the target takes the final colour as it is, so that the last stage may
    // write the target row itself.
    void Link(bool finalAlphaRead, bool targetTakesColour);
    // Runs every stage over count pixels; the last one may write targetRow.
    void Run(SpanBuffers& spans, int count, std::uint32_t* targetRow, std::uint32_t textureFactor) const;

    bool NeedsDiffuse() const { return needDiffuse_; }
    bool NeedsSpecular() const { return needSpecular_; }
    int SamplingStageCount() const { return samplingCount_; }
    const SamplingStage* SamplingStages() const { return sampling_; }
    // The slot of the finished colour, and whether the last stage wrote it to the target.
    int FinalSlot() const { return finalSlot_; }
    bool FinalWritten() const { return finalWritten_; }

private:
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
        // What the stage's states ask for, and what runs: the last stage need not make
        // an alpha that nothing reads.
        AlphaResult resolvedAlpha = AlphaResult::FromColourOp;
        AlphaResult alpha = AlphaResult::FromColourOp;
        Operation alphaOperation;
        int previousSlot = DiffuseSlot;
        int outSlot = FirstResultSlot;
        // After a PREMODULATE stage, the stage's texture is first multiplied by that
        // stage's result into the premodulated slot, which its arguments then read in
        // the texture's place: the texture's slot and the result's, or -1.
        int premodulatedTexture = -1;
        int premodulatingSlot = DiffuseSlot;
        // The last stage may write straight into the target row.
        bool writesTarget = false;
    };
    // Where an argument's source lies for a stage: the registers so far, whether the
    // stage has a texture, and the slot its texture is read from.
    struct StageSources {
        int currentSlot;
        int tempSlot;
        bool textureBound;
        int textureSlot;
    };
    using CascadeSlots = SlotAccess<ShadingStage::Cascade>;
    // The span an argument reads, through its modifier when it has one.
    static const std::uint32_t* ArgumentSpan(const CascadeSlots& slots, const Argument& argument, int count);
    int SourceSlot(DWORD argument, const StageSources& sources);
    Argument MakeArgument(DWORD argument, const StageSources& sources, int& scratchUsed);
    Operation MakeOperation(const TextureOperation& operation, const DWORD (&arguments)[3], const StageSources& sources,
                            int& scratchUsed);
    // Fills in the stage's plan; false when the cascade ends before it.
    bool ResolveStage(const CascadeInputs& inputs, DWORD stage, int& current, int& temp, int& premodulating);

    const KernelSet& kernels_;
    const bool fastPaths_;
    CombineFunction premodulate_;
    bool hasSpecular_ = false;
    bool needDiffuse_ = false;
    bool needSpecular_ = false;
    int stageCount_ = 0;
    StagePlan stages_[StageSlots];
    int samplingCount_ = 0;
    SamplingStage sampling_[StageSlots];
    int finalSlot_ = DiffuseSlot;
    bool finalWritten_ = false;
};

inline const std::uint32_t* StageCascade::ArgumentSpan(const CascadeSlots& slots, const Argument& argument, int count) {
    const std::uint32_t* source = slots.Read(argument.slot);
    if (argument.modify == nullptr) return source;
    std::uint32_t* modified = slots.Write(argument.modifiedSlot);
    argument.modify(source, modified, count);
    return modified;
}

// Inline: it runs for every span.
inline void StageCascade::Run(SpanBuffers& spans, int count, std::uint32_t* targetRow,
                              std::uint32_t textureFactor) const {
    const CascadeSlots slots(spans);
    const auto argument = [&slots, count](const Argument& made) { return ArgumentSpan(slots, made, count); };
    const auto run = [&](const Operation& operation, std::uint32_t* out) {
        if (operation.ternary != nullptr) {
            operation.ternary(argument(operation.args[0]), argument(operation.args[1]), argument(operation.args[2]),
                              out, count);
        } else {
            operation.channels(argument(operation.args[0]), argument(operation.args[1]), out, count);
        }
    };
    for (int s = 0; s < stageCount_; ++s) {
        const StagePlan& plan = stages_[s];
        if (plan.premodulatedTexture >= 0) {
            premodulate_(slots.Read(plan.premodulatedTexture), slots.Read(plan.premodulatingSlot),
                         slots.Write<PremodulatedSlot>(), count);
        }
        std::uint32_t* out = plan.writesTarget ? targetRow : slots.Write(plan.outSlot);
        if (plan.dotWithFactor != nullptr) {
            plan.dotWithFactor(argument(plan.colour.args[plan.dotArgument]), textureFactor, out, count);
        } else {
            run(plan.colour, out);
        }
        if (plan.alpha == AlphaResult::KeepPrevious) {
            kernels_.mergeAlpha(slots.Read(plan.previousSlot), out, count);
        } else if (plan.alpha == AlphaResult::OwnOp) {
            run(plan.alphaOperation, slots.Write<AlphaSlot>());
            kernels_.mergeAlpha(slots.Read<AlphaSlot>(), out, count);
        }
    }
}
