// Compiling the stage states into the cascade's loops, and running them over a span.
#include "platform/softgpu/StageCascade.h"

namespace {

// Turns the texture stage states into stage plans that Run executes span by span. Resolve walks
// the stages in order, carrying CURRENT, TEMP and a pending PREMODULATE result as pointers to
// spans, and stops at a DISABLE colour operation or one whose texture is unbound. ResolveStage
// maps the states to shape arguments, picks loops and source spans, and records which vertex
// colours and textures the span needs. Link then fits the last plan to the output, so it has to
// follow Resolve.
bool ReadsTexture(const TextureOperation& operation, const DWORD (&arguments)[3]) {
    for (int i = 0; i < 3; ++i) {
        if (operation.reads[i] && (arguments[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) return true;
    }
    return false;
}

// Whether an alpha operation computes what the colour operation already leaves in its
// alpha channel: the same loop on the same sources with the same complements (an alpha
// replicated onto the alpha channel is itself).
bool SameInAlpha(const TextureOperation& colour, const DWORD (&colourArguments)[3], const TextureOperation& alpha,
                 const DWORD (&alphaArguments)[3]) {
    // The portable loop identifies a channel operation whichever vector loop ends up running, so
    // PREMODULATE and SELECTARG1, which share one, count as equal. Arguments are compared by
    // position: MODULATE of TEXTURE, DIFFUSE against DIFFUSE, TEXTURE is a mismatch, which costs
    // an extra loop but gives the same result.
    if (colour.shape != alpha.shape || colour.portable != alpha.portable) return false;
    constexpr DWORD sourceAndComplement = D3DTA_SELECTMASK | D3DTA_COMPLEMENT;
    for (int i = 0; i < 3; ++i) {
        if (colour.reads[i] &&
            (colourArguments[i] & sourceAndComplement) != (alphaArguments[i] & sourceAndComplement)) {
            return false;
        }
    }
    return true;
}

// The operation's shape arguments from the stage's three arguments.
void ShapeArguments(const TextureOperation& operation, const DWORD (&stageArguments)[3], DWORD (&out)[3]) {
    // The recipes index by ARG number, so the stage arguments must come in the order ARG0, ARG1,
    // ARG2.
    for (int i = 0; i < 3; ++i) out[i] = operation.args[i].From(stageArguments);
}

}  // namespace

// Kernels and spans are held by reference and must outlive the cascade. The final span starts as
// the diffuse one, so FinalSpan has something to refer to before the first Resolve.
StageCascade::StageCascade(const KernelSet& kernels, bool fastPaths, SpanBuffers& spans)
    : kernels_(kernels),
      fastPaths_(fastPaths),
      spans_(spans),
      premodulate_(kernels.Combine(*FindTextureOperation(D3DTOP_MODULATE))),
      final_(&spans.diffuse) {}

const ColourRegister* StageCascade::SourceSpan(DWORD argument, const StageSources& sources) {
    switch (argument & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            needDiffuse_ = true;
            return &spans_.diffuse;
        case D3DTA_SPECULAR:
            // A vertex without a specular colour reads white, as one without diffuse.
            if (!hasSpecular_) return &spans_.white;
            needSpecular_ = true;
            return &spans_.specular;
        case D3DTA_TFACTOR:
            return &spans_.factor;
        case D3DTA_TEXTURE:
            if (sources.textureBound) return sources.texture;
            // Only an alpha argument gets here without a texture: it reads the diffuse colour.
            needDiffuse_ = true;
            return &spans_.diffuse;
        case D3DTA_TEMP:
            return sources.temp;
        default:
            // CURRENT still stands for the diffuse colour until a stage has written it, so reading
            // it then needs the interpolated diffuse too.
            if (sources.current == &spans_.diffuse) needDiffuse_ = true;
            return sources.current;
    }
}

StageCascade::Argument StageCascade::MakeArgument(DWORD argument, const StageSources& sources, int& modifiedUsed) {
    Argument made;
    made.source = SourceSpan(argument, sources);
    made.modify = ModifierFor(argument);
    // Every modified argument takes its own span, since the loop reads its arguments together and
    // a shared span would overwrite one with another.
    if (made.modify != nullptr) made.modified = &spans_.modifiedArguments[modifiedUsed++];
    return made;
}

StageCascade::Operation StageCascade::MakeOperation(const TextureOperation& operation, const DWORD (&arguments)[3],
                                                    const StageSources& sources, int& modifiedUsed) {
    Operation made;
    made.channels = operation.ternary == nullptr ? kernels_.Combine(operation) : nullptr;
    made.ternary = operation.ternary;
    for (int i = 0; i < 3; ++i) {
        // Unread arguments still get a valid span because Run resolves every argument the loop
        // takes. They bypass MakeArgument, so they neither request a vertex colour nor use up a
        // modifier span.
        made.args[i].source = &spans_.zero;
        if (operation.reads[i]) made.args[i] = MakeArgument(arguments[i], sources, modifiedUsed);
    }
    return made;
}

void StageCascade::Resolve(const CascadeInputs& inputs) {
    needDiffuse_ = false;
    needSpecular_ = false;
    hasSpecular_ = inputs.hasSpecular;
    samplingCount_ = 0;
    stageCount_ = 0;
    // Stage 0's CURRENT is the diffuse colour; each stage writes CURRENT or the temporary
    // register, which starts at zero.
    Registers registers{&spans_.diffuse, &spans_.zero, nullptr};
    for (DWORD stage = 0; stage < inputs.stageCount; ++stage) {
        if (!ResolveStage(inputs, stage, registers)) break;
    }
    final_ = registers.current;
    // Covers a cascade that ran no stage, or whose stages all wrote TEMP: the output is then the
    // diffuse colour itself.
    if (final_ == &spans_.diffuse) needDiffuse_ = true;
}

bool StageCascade::ResolveStage(const CascadeInputs& inputs, DWORD stage, Registers& registers) {
    const StageStates& ss = inputs.stageStates;
    // The device accepts only operations of the table.
    const TextureOperation& colourOp = *FindTextureOperation(ss.At(stage, D3DTSS_COLOROP));
    if (colourOp.shape == OperationShape::Disable) return false;
    const TextureOperation& alphaOp = *FindTextureOperation(ss.At(stage, D3DTSS_ALPHAOP));
    DWORD colourArgs[3];
    DWORD alphaArgs[3];
    // Texture reads are judged on the shape arguments, not the raw states: BLENDTEXTUREALPHA reads
    // the texture even when ARG1 and ARG2 name other sources.
    ShapeArguments(colourOp,
                   {ss.At(stage, D3DTSS_COLORARG0), ss.At(stage, D3DTSS_COLORARG1), ss.At(stage, D3DTSS_COLORARG2)},
                   colourArgs);
    ShapeArguments(alphaOp,
                   {ss.At(stage, D3DTSS_ALPHAARG0), ss.At(stage, D3DTSS_ALPHAARG1), ss.At(stage, D3DTSS_ALPHAARG2)},
                   alphaArgs);
    // An operation that fills alpha, such as DOTPRODUCT3, overrides whatever ALPHAOP asks for.
    const bool alphaRuns = !colourOp.fillsAlpha && alphaOp.shape != OperationShape::Disable;
    SoftTexture* texture = inputs.textures[stage];
    const bool textureBound = texture != nullptr;
    // A colour operation that reads a texture none is bound to ends the cascade, with
    // the colour made so far.
    const bool colourSamples = ReadsTexture(colourOp, colourArgs);
    if (colourSamples && !textureBound) return false;
    const bool samples = textureBound && (colourSamples || (alphaRuns && ReadsTexture(alphaOp, alphaArgs)));
    if (samples) sampling_[samplingCount_++] = SamplingStage{static_cast<int>(stage), texture};

    // Stages run without gaps from 0, so stageCount_ equals stage here. Resetting the plan also
    // clears the target write that an earlier Link may have set.
    StagePlan& plan = stages_[stageCount_];
    plan = StagePlan{};
    plan.previous = registers.current;
    plan.out = &spans_.results[stageCount_];
    const ColourRegister* textureSpan = &spans_.textures[stage];
    // Done before the sources are built, so that colour and alpha arguments alike read the
    // multiplied texture. A stage that does not sample ignores the pending result.
    if (samples && registers.premodulating != nullptr) {
        plan.premodulatedTexture = textureSpan;
        plan.premodulating = registers.premodulating;
        textureSpan = &spans_.premodulated;
    }
    const StageSources sources{registers.current, registers.temp, textureBound, textureSpan};
    // Shared by the colour and alpha operations, so a stage uses at most six modifier spans. The
    // next stage starts again at 0, as Run has finished with them by then.
    int modifiedUsed = 0;
    plan.colour = MakeOperation(colourOp, colourArgs, sources, modifiedUsed);
    if (fastPaths_ && colourOp.withColourPortable != nullptr) {
        // The whole argument is compared, modifiers included, because this loop takes the plain
        // factor. With TFACTOR and TEXTURE | COMPLEMENT, dotArgument is 1 and the texture still
        // goes through its modifier; a dot product does not depend on argument order.
        const bool firstIsFactor = colourArgs[0] == D3DTA_TFACTOR;
        if (firstIsFactor || colourArgs[1] == D3DTA_TFACTOR) {
            plan.dotWithFactor = kernels_.DotWithColour(colourOp);
            plan.dotArgument = firstIsFactor ? 1 : 0;
        }
    }
    if (!alphaRuns) {
        plan.resolvedAlpha = colourOp.fillsAlpha ? AlphaResult::FromColourOp : AlphaResult::KeepPrevious;
        // Keeping the previous alpha reads the diffuse span although no argument names it.
        if (plan.resolvedAlpha == AlphaResult::KeepPrevious && registers.current == &spans_.diffuse) {
            needDiffuse_ = true;
        }
    } else if (fastPaths_ && SameInAlpha(colourOp, colourArgs, alphaOp, alphaArgs)) {
        // The alpha operation is not built here; its sources are those of the colour operation,
        // which has already recorded what they need.
        plan.resolvedAlpha = AlphaResult::FromColourOp;
    } else {
        plan.resolvedAlpha = AlphaResult::OwnOp;
        plan.alphaOperation = MakeOperation(alphaOp, alphaArgs, sources, modifiedUsed);
    }
    plan.alpha = plan.resolvedAlpha;
    // Set or cleared at every stage, so a PREMODULATE result reaches just the stage directly after
    // it, even when it was written to TEMP.
    registers.premodulating = colourOp.premodulatesNext ? plan.out : nullptr;
    if (ss.At(stage, D3DTSS_RESULTARG) == D3DTA_TEMP) {
        registers.temp = plan.out;
    } else {
        registers.current = plan.out;
    }
    ++stageCount_;
    return true;
}

void StageCascade::Link(bool finalAlphaRead, bool targetTakesColour) {
    finalWritten_ = false;
    if (stageCount_ == 0) return;
    StagePlan& last = stages_[stageCount_ - 1];
    // Starts from resolvedAlpha, so Link can be called again with other arguments without a new
    // Resolve. When nothing reads the final alpha, a last stage with its own alpha operation skips
    // that loop and the merge.
    last.alpha = finalAlphaRead || !fastPaths_ ? last.resolvedAlpha : AlphaResult::FromColourOp;
    // A last stage that wrote TEMP does not hold the final colour, so it must not write the target
    // row.
    finalWritten_ = fastPaths_ && last.out == final_ && targetTakesColour;
    last.writesTarget = finalWritten_;
}
