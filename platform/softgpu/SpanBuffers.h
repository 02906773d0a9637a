// The spans a draw's shading reads and writes, by slot: each slot has a buffer of its
// own, one span long, and its span may instead lie elsewhere (a texture's row, the
// texels kept from the primitive before). Made once with the device: a frame allocates
// nothing.
#pragma once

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

struct SpanBuffers {
    // Room for spans up to maxSpan pixels; false when memory runs out.
    bool Allocate(int maxSpan);

    int maxSpan = 0;
    std::unique_ptr<std::uint32_t[]> words;
    // 1 / rhw of each pixel of a perspective span.
    std::unique_ptr<float[]> reciprocalW;
    // Each sampler's texel positions: x then y, one span each.
    std::unique_ptr<std::int64_t[]> positions;
    std::uint32_t* buffers[SlotCount] = {};
    const std::uint32_t* spans[SlotCount] = {};

    std::int64_t* PositionsOf(int sampler) { return positions.get() + std::size_t(2 * sampler) * maxSpan; }
};
