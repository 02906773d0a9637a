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
    // The cascade reads and writes spans; its registers are resolved to them.
    StageCascade(const KernelSet& kernels, bool fastPaths, SpanBuffers& spans);

    void Resolve(const CascadeInputs& inputs);
    // Fits the last stage to the output merge: whether anything reads the final alpha,
    // and whether the target takes the final colour as it is, so that the last stage may
    // write the target row itself.
    void Link(bool finalAlphaRead, bool targetTakesColour);
    // Runs every stage over count pixels; the last one may write targetRow.
    void Run(int count, std::uint32_t* targetRow, std::uint32_t textureFactor) const;

    bool NeedsDiffuse() const { return needDiffuse_; }
    bool NeedsSpecular() const { return needSpecular_; }
    int SamplingStageCount() const { return samplingCount_; }
    const SamplingStage* SamplingStages() const { return sampling_; }
    // The span of the finished colour, and whether the last stage wrote it to the target.
    const ColourRegister& FinalSpan() const { return *final_; }
    bool FinalWritten() const { return finalWritten_; }

private:
    // An argument the operation does not read reads the zero span.
    struct Argument {
        const ColourRegister* source = nullptr;
        ModifyFunction modify = nullptr;
        ColourRegister* modified = nullptr;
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
        const ColourRegister* previous = nullptr;
        ColourRegister* out = nullptr;
        // After a PREMODULATE stage, the stage's texture is first multiplied by that
        // stage's result into the premodulated span, which its arguments then read in
        // the texture's place: the texture's span and the result's, or null.
        const ColourRegister* premodulatedTexture = nullptr;
        const ColourRegister* premodulating = nullptr;
        // The last stage may write straight into the target row.
        bool writesTarget = false;
    };
    // Where an argument's source lies for a stage: the registers so far, whether the
    // stage has a texture, and the span its texture is read from.
    struct StageSources {
        const ColourRegister* current;
        const ColourRegister* temp;
        bool textureBound;
        const ColourRegister* texture;
    };
    // The registers as the stages so far leave them: CURRENT, TEMP, and the result of
    // the stage before when its colour operation was PREMODULATE (or null).
    struct Registers {
        const ColourRegister* current;
        const ColourRegister* temp;
        const ColourRegister* premodulating;
    };
    using CascadeAccess = SpanAccess<ShadingStage::Cascade>;
    // The span an argument reads, through its modifier when it has one.
    static const std::uint32_t* ArgumentSpan(const CascadeAccess& access, const Argument& argument, int count);
    const ColourRegister* SourceSpan(DWORD argument, const StageSources& sources);
    Argument MakeArgument(DWORD argument, const StageSources& sources, int& modifiedUsed);
    Operation MakeOperation(const TextureOperation& operation, const DWORD (&arguments)[3], const StageSources& sources,
                            int& modifiedUsed);
    // Fills in the stage's plan; false when the cascade ends before it.
    bool ResolveStage(const CascadeInputs& inputs, DWORD stage, Registers& registers);

    const KernelSet& kernels_;
    const bool fastPaths_;
    SpanBuffers& spans_;
    CombineFunction premodulate_;
    bool hasSpecular_ = false;
    bool needDiffuse_ = false;
    bool needSpecular_ = false;
    int stageCount_ = 0;
    StagePlan stages_[StageSlots];
    int samplingCount_ = 0;
    SamplingStage sampling_[StageSlots];
    const ColourRegister* final_ = nullptr;
    bool finalWritten_ = false;
};

inline const std::uint32_t* StageCascade::ArgumentSpan(const CascadeAccess& access, const Argument& argument,
                                                       int count) {
    const std::uint32_t* source = access.ReadResolved(*argument.source);
    if (argument.modify == nullptr) return source;
    std::uint32_t* modified = access.WriteResolved(*argument.modified);
    argument.modify(source, modified, count);
    return modified;
}

// Inline: it runs for every span.
inline void StageCascade::Run(int count, std::uint32_t* targetRow, std::uint32_t textureFactor) const {
    const CascadeAccess access(spans_);
    const auto argument = [&access, count](const Argument& made) { return ArgumentSpan(access, made, count); };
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
        if (plan.premodulatedTexture != nullptr) {
            premodulate_(access.ReadResolved(*plan.premodulatedTexture), access.ReadResolved(*plan.premodulating),
                         access.Write(spans_.premodulated), count);
        }
        std::uint32_t* out = plan.writesTarget ? targetRow : access.WriteResolved(*plan.out);
        if (plan.dotWithFactor != nullptr) {
            plan.dotWithFactor(argument(plan.colour.args[plan.dotArgument]), textureFactor, out, count);
        } else {
            run(plan.colour, out);
        }
        if (plan.alpha == AlphaResult::KeepPrevious) {
            kernels_.mergeAlpha(access.ReadResolved(*plan.previous), out, count);
        } else if (plan.alpha == AlphaResult::OwnOp) {
            run(plan.alphaOperation, access.Write(spans_.alpha));
            kernels_.mergeAlpha(access.Read(spans_.alpha), out, count);
        }
    }
}
