// The spans a draw's shading reads and writes, by slot: each slot has a buffer of its
// own, one span long, and its span may instead lie elsewhere (a texture's row, the
// texels kept from the primitive before). Made once with the device: a frame allocates
// nothing. A stage reaches the slots only through a SlotAccess of its own, which lets
// it write the slots the table below gives it and read the ones it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/softgpu/DeviceState.h"

inline constexpr int ModifiedArgumentsPerStage = 6;

enum SpanSlot : int {
    DiffuseSlot,
    SpecularSlot,
    FactorSlot,
    // Opaque white: the specular colour of vertices that carry none.
    WhiteSlot,
    // Zero: the temporary register before a stage writes it.
    ZeroSlot,
    FirstTextureSlot,
    FirstResultSlot = FirstTextureSlot + StageSlots,
    // A stage's modified arguments (complement, alpha replicate): its colour and its
    // alpha operation take up to three arguments each.
    FirstScratchSlot = FirstResultSlot + StageSlots,
    // A texture multiplied by the result of the PREMODULATE stage before.
    PremodulatedSlot = FirstScratchSlot + ModifiedArgumentsPerStage,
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

// The parts of the pipeline that touch the slots, in the order a span meets them.
// Preparation is the pipeline when it is made and when a draw is prepared: what it
// writes holds for every span after. The others write their slots anew in each span.
enum class ShadingStage : unsigned { Preparation, Interpolation, Sampling, Cascade, OutputMerge };

// A set of stages, as the table's readers.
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

// Who writes a run of slots and who reads them.
struct SlotRole {
    int first;
    int count;
    ShadingStage writer;
    StageSet readers;
};

// Each slot's writer and readers, in slot order.
inline constexpr auto SlotRoles = [] {
    using enum ShadingStage;
    // clang-format off
    return std::array<SlotRole, 18>{{
        // slots                count                      writer         readers
        {DiffuseSlot,           1,                         Interpolation, Cascade | OutputMerge},
        {SpecularSlot,          1,                         Interpolation, Cascade | OutputMerge},
        {FactorSlot,            1,                         Preparation,   Cascade},
        {WhiteSlot,             1,                         Preparation,   Cascade},
        {ZeroSlot,              1,                         Preparation,   Cascade},
        {FirstTextureSlot,      StageSlots,                Sampling,      Cascade},
        {FirstResultSlot,       StageSlots,                Cascade,       Cascade | OutputMerge},
        {FirstScratchSlot,      ModifiedArgumentsPerStage, Cascade,       Cascade},
        {PremodulatedSlot,      1,                         Cascade,       Cascade},
        {FirstLevelSlot,        1,                         Sampling,      Sampling},
        {SecondLevelSlot,       1,                         Sampling,      Sampling},
        {LevelWeightSlot,       1,                         Sampling,      Sampling},
        {LevelChoiceSlot,       1,                         Sampling,      Sampling},
        {AlphaSlot,             1,                         Cascade,       Cascade},
        {SpecularSumSlot,       1,                         OutputMerge,   OutputMerge},
        {SourceFactorSlot,      1,                         OutputMerge,   OutputMerge},
        {DestinationFactorSlot, 1,                         OutputMerge,   OutputMerge},
        {BlendedSlot,           1,                         OutputMerge,   OutputMerge},
    }};
    // clang-format on
}();

// The table's row for a slot; slot lies in 0 .. SlotCount - 1.
constexpr const SlotRole& RoleOf(int slot) {
    std::size_t row = 0;
    while (slot >= SlotRoles[row].first + SlotRoles[row].count) ++row;
    return SlotRoles[row];
}
constexpr bool Writes(ShadingStage stage, int slot) {
    return slot >= 0 && slot < SlotCount && RoleOf(slot).writer == stage;
}
constexpr bool Reads(ShadingStage stage, int slot) {
    return slot >= 0 && slot < SlotCount && RoleOf(slot).readers.Has(stage);
}

// Every slot has exactly one row, in order.
constexpr bool TableCoversEverySlot() {
    int next = 0;
    for (const SlotRole& role : SlotRoles) {
        if (role.first != next || role.count < 1) return false;
        next += role.count;
    }
    return next == SlotCount;
}
static_assert(TableCoversEverySlot(), "every slot needs one row of SlotRoles, in slot order");

// Checks that the slots' readers find what a writer left this span: in builds without
// NDEBUG, a read of a slot that nothing wrote (since the pipeline was made, for a slot
// of the preparation; since the span began, for the others) and a write or read by a
// stage the table does not name stop the program with the slot's number.
#if defined(NDEBUG)
inline constexpr bool SlotChecks = false;
#else
inline constexpr bool SlotChecks = true;
#endif

class SpanBuffers {
public:
    // Room for spans up to maxSpan pixels; false when memory runs out.
    bool Allocate(int maxSpan);

    int MaxSpan() const { return maxSpan_; }
    // Starts a span: until their writers write them again, the slots written per span
    // hold nothing a reader may read.
    void BeginSpan() {
        if constexpr (SlotChecks) {
            // 0 marks a slot never written, and the largest value one of the preparation.
            if (++spanNumber_ == LastingMark) spanNumber_ = 1;
        }
    }
    // 1 / rhw of each pixel of a perspective span, written by the interpolation.
    float* ReciprocalW() { return reciprocalW_.get(); }
    const float* ReciprocalW() const { return reciprocalW_.get(); }
    // Each sampler's texel positions: x then y, one span each.
    std::int64_t* PositionsOf(int sampler) { return positions_.get() + std::size_t(2 * sampler) * maxSpan_; }

private:
    template <ShadingStage Stage>
    friend class SlotAccess;

    static constexpr std::uint32_t LastingMark = 0xFFFFFFFFu;
    // Stops the program: stage touched the slot against the table or before a write.
    [[noreturn]] static void SlotFault(const char* what, ShadingStage stage, int slot);

    void MarkWritten(ShadingStage stage, int slot) {
        if constexpr (SlotChecks) {
            if (!Writes(stage, slot)) SlotFault("writes a slot the table gives another stage", stage, slot);
            writtenIn_[slot] = stage == ShadingStage::Preparation ? LastingMark : spanNumber_;
        }
    }
    void CheckReadable(ShadingStage stage, int slot) const {
        if constexpr (SlotChecks) {
            if (!Reads(stage, slot)) SlotFault("reads a slot the table does not let it read", stage, slot);
            const std::uint32_t written = writtenIn_[slot];
            if (written != LastingMark && (written == 0 || written != spanNumber_)) {
                SlotFault("reads a slot that nothing wrote", stage, slot);
            }
        }
    }

    int maxSpan_ = 0;
    std::unique_ptr<std::uint32_t[]> words_;
    std::unique_ptr<float[]> reciprocalW_;
    std::unique_ptr<std::int64_t[]> positions_;
    std::uint32_t* buffers_[SlotCount] = {};
    const std::uint32_t* spans_[SlotCount] = {};
    // The span each slot was last written in (checking builds only).
    std::uint32_t spanNumber_ = 1;
    std::uint32_t writtenIn_[SlotCount] = {};
};

// One stage's handle on the slots. Slots known where the code is written go through the
// templates, which the table checks as the code compiles; slots chosen as state is
// resolved (the cascade's registers, a sampler's texture) go through the others, which
// the table checks as they run in checking builds. A write hands out the slot's own
// buffer, to be filled before any reader runs; Place says that the slot's span lies
// elsewhere.
template <ShadingStage Stage>
class SlotAccess {
public:
    explicit SlotAccess(SpanBuffers& spans) : spans_(spans) {}

    template <int Slot>
    std::uint32_t* Write() const {
        static_assert(Writes(Stage, Slot), "the table gives this slot another writer");
        return Write(Slot);
    }
    template <int Slot>
    const std::uint32_t* Read() const {
        static_assert(Reads(Stage, Slot), "the table does not let this stage read this slot");
        return Read(Slot);
    }

    std::uint32_t* Write(int slot) const {
        spans_.MarkWritten(Stage, slot);
        spans_.spans_[slot] = spans_.buffers_[slot];
        return spans_.buffers_[slot];
    }
    void Place(int slot, const std::uint32_t* span) const {
        spans_.MarkWritten(Stage, slot);
        spans_.spans_[slot] = span;
    }
    const std::uint32_t* Read(int slot) const {
        spans_.CheckReadable(Stage, slot);
        return spans_.spans_[slot];
    }

private:
    SpanBuffers& spans_;
};
