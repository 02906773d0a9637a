// The spans a draw's shading reads and writes, each named and of the type it holds: colour
// words for the colours, the textures and the stages' results, a weight and a level
// choice per pixel for sampling between two texture levels. Each span has a buffer of its
// own, one span long, and its values may instead lie elsewhere (a texture's row, the
// texels kept from the primitive before). Made once with the device: a frame allocates
// nothing. A stage reaches the spans only through a SpanAccess of its own, which lets it
// write the spans whose type names it their writer and read those that name it a reader.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "common/ColourWord.h"
#include "platform/softgpu/DeviceState.h"

inline constexpr int ModifiedArgumentsPerStage = 6;

// The parts of the pipeline that touch the spans, in the order a span meets them.
// Preparation is the pipeline when it is made and when a draw is prepared: what it
// writes holds for every span after. The others write their spans anew in each span.
enum class ShadingStage : unsigned { Preparation, Interpolation, Sampling, Cascade, OutputMerge };

// A set of stages, as a span's readers.
struct StageSet {
    unsigned bits = 0;

    constexpr StageSet(ShadingStage stage) : bits(1u << static_cast<unsigned>(stage)) {}
    constexpr bool Has(ShadingStage stage) const { return (bits & StageSet(stage).bits) != 0; }
};
constexpr StageSet operator|(StageSet a, StageSet b) {
    StageSet both = a;
    both.bits |= b.bits;
    return both;
}
constexpr StageSet operator|(ShadingStage a, ShadingStage b) {
    return StageSet(a) | StageSet(b);
}

// Who writes a span and who reads it.
struct SpanRole {
    ShadingStage writer;
    StageSet readers;
};

// The texture levels a pixel samples: one, or two blended, and whether the texture is
// minified there. A byte holds a level: a texture has fewer than 256.
struct LevelChoice {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    bool minified = false;

    friend bool operator==(const LevelChoice&, const LevelChoice&) = default;
};

// The second level's weight in a blend of two levels, 0 .. 255.
struct LevelWeight {
    std::uint8_t second = 0;
};

// Checks that the spans' readers find what a writer left this span: in builds configured
// with QUILLMERE_SLOT_CHECKS, a read of a span that nothing wrote (since the pipeline was
// made, for a span of the preparation; since the span began, for the others) and a write
// or read of a span chosen as state was resolved by a stage its role does not name stop
// the program, naming the span.
#if defined(QUILLMERE_SLOT_CHECKS)
inline constexpr bool SlotChecks = true;
#else
inline constexpr bool SlotChecks = false;
#endif

// Stops the program: stage touched the span named name (and index, when it is one of an
// array) against its role or before a write.
[[noreturn]] void SpanFault(const char* what, ShadingStage stage, const char* name, int index);

// A span of values of one type, whatever its role: the spans that state chooses are
// kept as pointers to it.
template <typename Value>
class SpanOf {
public:
    SpanOf(const SpanOf&) = delete;
    SpanOf& operator=(const SpanOf&) = delete;

    const SpanRole& Role() const { return role_; }

protected:
    explicit SpanOf(SpanRole role) : role_(role) {}

private:
    friend class SpanBuffers;
    template <ShadingStage Stage>
    friend class SpanAccess;

    // Room for length values; false when memory runs out.
    bool Allocate(int length, const char* name, int index) {
        own_.reset(new (std::nothrow) Value[std::size_t(length)]);
        at_ = own_.get();
        name_ = name;
        index_ = index;
        return own_ != nullptr;
    }

    std::unique_ptr<Value[]> own_;
    const Value* at_ = nullptr;
    SpanRole role_;
    // What the fault words call the span: its name, and its index in an array or -1.
    const char* name_ = "";
    int index_ = -1;
    // The span this one was last written in (checking builds only).
    std::uint32_t writtenIn_ = 0;
};

// A span whose type names its writer and its readers, so that a use of it where the
// code names it is checked as the code compiles.
template <typename Value, ShadingStage Writer, StageSet Readers>
class NamedSpan : public SpanOf<Value> {
public:
    NamedSpan() : SpanOf<Value>(SpanRole{Writer, Readers}) {}
};
template <ShadingStage Writer, StageSet Readers>
using ColourSpan = NamedSpan<ColourWord, Writer, Readers>;
// A colour span chosen as state is resolved: what the cascade's registers, a sampler's
// texels and the finished colour are kept as.
using ColourRegister = SpanOf<ColourWord>;

class SpanBuffers {
public:
    SpanBuffers() = default;
    SpanBuffers(const SpanBuffers&) = delete;
    SpanBuffers& operator=(const SpanBuffers&) = delete;

    // Room for spans up to maxSpan pixels; false when memory runs out.
    bool Allocate(int maxSpan);

    int MaxSpan() const { return maxSpan_; }
    // Starts a span: until their writers write them again, the spans written per span
    // hold nothing a reader may read.
    void BeginSpan() {
        if constexpr (SlotChecks) {
            // 0 marks a span never written, and the largest value one of the preparation.
            if (++spanNumber_ == LastingMark) spanNumber_ = 1;
        }
    }
    // 1 / rhw of each pixel of a perspective span, written by the interpolation.
    float* ReciprocalW() { return reciprocalW_.get(); }
    const float* ReciprocalW() const { return reciprocalW_.get(); }
    // Each sampler's texel positions: x then y, one span each.
    std::int64_t* PositionsOf(int sampler) { return positions_.get() + std::size_t(2 * sampler) * maxSpan_; }

    // Calls visit(span, name, index) for every span below, index -1 for one outside an
    // array, in the order they are declared.
    template <typename Visit>
    void ForEachSpan(Visit&& visit);

    // Each span with its writer and its readers.
    // clang-format off
    using enum ShadingStage;
    //         writer         readers
    ColourSpan<Interpolation, Cascade | OutputMerge> diffuse;
    ColourSpan<Interpolation, Cascade | OutputMerge> specular;
    ColourSpan<Preparation,   Cascade>               factor;
    // Opaque white: the specular colour of vertices that carry none.
    ColourSpan<Preparation,   Cascade>               white;
    // Zero: the temporary register before a stage writes it.
    ColourSpan<Preparation,   Cascade>               zero;
    // Each stage's texels and its result.
    ColourSpan<Sampling,      Cascade>               textures[StageSlots];
    ColourSpan<Cascade,       Cascade | OutputMerge> results[StageSlots];
    // A stage's modified arguments (complement, alpha replicate): its colour and its
    // alpha operation take up to three arguments each.
    ColourSpan<Cascade,       Cascade>               modifiedArguments[ModifiedArgumentsPerStage];
    // A texture multiplied by the result of the PREMODULATE stage before.
    ColourSpan<Cascade,       Cascade>               premodulated;
    // A texture sampled between two levels: both levels, each pixel's levels and the
    // second's weight.
    ColourSpan<Sampling,      Sampling>              firstLevel;
    ColourSpan<Sampling,      Sampling>              secondLevel;
    NamedSpan<LevelChoice, Sampling, Sampling>       levelChoices;
    NamedSpan<LevelWeight, Sampling, Sampling>       levelWeights;
    // A stage's own alpha operation.
    ColourSpan<Cascade,       Cascade>               alpha;
    // The output merge's steps.
    ColourSpan<OutputMerge,   OutputMerge>           specularSum;
    ColourSpan<OutputMerge,   OutputMerge>           sourceFactor;
    ColourSpan<OutputMerge,   OutputMerge>           destinationFactor;
    ColourSpan<OutputMerge,   OutputMerge>           blended;
    // clang-format on

private:
    template <ShadingStage Stage>
    friend class SpanAccess;

    static constexpr std::uint32_t LastingMark = 0xFFFFFFFFu;

    int maxSpan_ = 0;
    std::unique_ptr<float[]> reciprocalW_;
    std::unique_ptr<std::int64_t[]> positions_;
    // The number of the span being shaded (checking builds only).
    std::uint32_t spanNumber_ = 1;
};

template <typename Visit>
void SpanBuffers::ForEachSpan(Visit&& visit) {
    visit(diffuse, "diffuse", -1);
    visit(specular, "specular", -1);
    visit(factor, "factor", -1);
    visit(white, "white", -1);
    visit(zero, "zero", -1);
    constexpr int stages = static_cast<int>(StageSlots);
    for (int stage = 0; stage < stages; ++stage) visit(textures[stage], "texture", stage);
    for (int stage = 0; stage < stages; ++stage) visit(results[stage], "result", stage);
    for (int argument = 0; argument < ModifiedArgumentsPerStage; ++argument) {
        visit(modifiedArguments[argument], "modified argument", argument);
    }
    visit(premodulated, "premodulated", -1);
    visit(firstLevel, "first level", -1);
    visit(secondLevel, "second level", -1);
    visit(levelChoices, "level choices", -1);
    visit(levelWeights, "level weights", -1);
    visit(alpha, "alpha", -1);
    visit(specularSum, "specular sum", -1);
    visit(sourceFactor, "source factor", -1);
    visit(destinationFactor, "destination factor", -1);
    visit(blended, "blended", -1);
}

// One stage's handle on the spans. A span the code names goes through Write and Read,
// which its type checks as the code compiles; a span chosen as state is resolved (the
// cascade's registers, a sampler's texels, the finished colour) goes through the
// Resolved forms, which its role checks as they run in checking builds. A write hands
// out the span's own buffer, to be filled before any reader runs; PlaceResolved says
// that the span's values lie elsewhere.
template <ShadingStage Stage>
class SpanAccess {
public:
    explicit SpanAccess(SpanBuffers& buffers) : buffers_(buffers) {}

    template <typename Value, ShadingStage Writer, StageSet Readers>
    Value* Write(NamedSpan<Value, Writer, Readers>& span) const {
        static_assert(Writer == Stage, "the span's type gives it another writer");
        return Own(span);
    }
    template <typename Value, ShadingStage Writer, StageSet Readers>
    const Value* Read(const NamedSpan<Value, Writer, Readers>& span) const {
        static_assert(Readers.Has(Stage), "the span's type does not let this stage read it");
        CheckWritten(span);
        return span.at_;
    }

    template <typename Value>
    Value* WriteResolved(SpanOf<Value>& span) const {
        CheckWriter(span);
        return Own(span);
    }
    template <typename Value>
    void PlaceResolved(SpanOf<Value>& span, const Value* values) const {
        CheckWriter(span);
        MarkWritten(span);
        span.at_ = values;
    }
    template <typename Value>
    const Value* ReadResolved(const SpanOf<Value>& span) const {
        if constexpr (SlotChecks) {
            if (!span.role_.readers.Has(Stage)) {
                SpanFault("reads a span its role does not let it read", Stage, span.name_, span.index_);
            }
        }
        CheckWritten(span);
        return span.at_;
    }

private:
    template <typename Value>
    Value* Own(SpanOf<Value>& span) const {
        MarkWritten(span);
        span.at_ = span.own_.get();
        return span.own_.get();
    }
    template <typename Value>
    void CheckWriter(const SpanOf<Value>& span) const {
        if constexpr (SlotChecks) {
            if (span.role_.writer != Stage) {
                SpanFault("writes a span its role gives another stage", Stage, span.name_, span.index_);
            }
        }
    }
    template <typename Value>
    void MarkWritten(SpanOf<Value>& span) const {
        if constexpr (SlotChecks) {
            span.writtenIn_ = Stage == ShadingStage::Preparation ? SpanBuffers::LastingMark : buffers_.spanNumber_;
        }
    }
    template <typename Value>
    void CheckWritten(const SpanOf<Value>& span) const {
        if constexpr (SlotChecks) {
            const std::uint32_t written = span.writtenIn_;
            if (written != SpanBuffers::LastingMark && (written == 0 || written != buffers_.spanNumber_)) {
                SpanFault("reads a span that nothing wrote", Stage, span.name_, span.index_);
            }
        }
    }

    SpanBuffers& buffers_;
};
