// Making the span buffers, and stopping on a slot touched against the table.
#include "platform/softgpu/SpanBuffers.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

const char* StageName(ShadingStage stage) {
    switch (stage) {
        case ShadingStage::Preparation:
            return "the preparation";
        case ShadingStage::Interpolation:
            return "the interpolation";
        case ShadingStage::Sampling:
            return "the sampling";
        case ShadingStage::Cascade:
            return "the cascade";
        case ShadingStage::OutputMerge:
            return "the output merge";
    }
    return "a stage";
}

}  // namespace

bool SpanBuffers::Allocate(int span) {
    maxSpan_ = span;
    words_.reset(new (std::nothrow) std::uint32_t[std::size_t(span) * SlotCount]);
    reciprocalW_.reset(new (std::nothrow) float[std::size_t(span)]);
    positions_.reset(new (std::nothrow) std::int64_t[std::size_t(span) * 2 * StageSlots]);
    if (!words_ || !reciprocalW_ || !positions_) return false;
    for (int slot = 0; slot < SlotCount; ++slot) {
        buffers_[slot] = words_.get() + std::size_t(slot) * span;
        spans_[slot] = buffers_[slot];
    }
    return true;
}

void SpanBuffers::SlotFault(const char* what, ShadingStage stage, int slot) {
    std::fprintf(stderr, "softgpu: %s %s: slot %d\n", StageName(stage), what, slot);
    std::abort();
}
