// Making the span buffers.
#include "platform/softgpu/SpanBuffers.h"

#include <new>

// Allocates the three arrays for spans of up to `span` pixels, then points each slot at its own
// stretch of words; a failed allocation returns before the slots are set.
bool SpanBuffers::Allocate(int span) {
    maxSpan = span;
    words.reset(new (std::nothrow) std::uint32_t[std::size_t(span) * SlotCount]);
    reciprocalW.reset(new (std::nothrow) float[std::size_t(span)]);
    positions.reset(new (std::nothrow) std::int64_t[std::size_t(span) * 2 * StageSlots]);
    if (!words || !reciprocalW || !positions) return false;
    for (int slot = 0; slot < SlotCount; ++slot) {
        buffers[slot] = words.get() + std::size_t(slot) * span;
        spans[slot] = buffers[slot];
    }
    return true;
}
