// Making the span buffers, and stopping on a span touched against its role.
#include "platform/softgpu/SpanBuffers.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Gives the span buffers their memory, and ends the program with a message when a span is touched
// against its role. Allocate hands each span the name and index that SpanFault later prints.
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
    reciprocalW_.reset(new (std::nothrow) float[std::size_t(span)]);
    // Each sampler takes two spans, x then y: with a span of 640, sampler 1 starts at element
    // 1280.
    positions_.reset(new (std::nothrow) std::int64_t[std::size_t(span) * 2 * StageSlots]);
    bool allocated = reciprocalW_ && positions_;
    // The call stands left of the && so that every span is still allocated and named after an
    // earlier one failed.
    ForEachSpan(
        [&](auto& named, const char* name, int index) { allocated = named.Allocate(span, name, index) && allocated; });
    return allocated;
}

void SpanFault(const char* what, ShadingStage stage, const char* name, int index) {
    if (index < 0) {
        std::fprintf(stderr, "softgpu: %s %s: %s\n", StageName(stage), what, name);
    } else {
        std::fprintf(stderr, "softgpu: %s %s: %s %d\n", StageName(stage), what, name, index);
    }
    std::abort();
}
