// The replaced global allocation functions: malloc and free, with a count. They live in
// their own file so that no caller sees them inline.
#include "tests/softgpu/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global operator new and delete with malloc and free and counts the requests on the
// way. Each form of new defined here, single, array or nothrow, goes through CountedAllocation, so
// one atomic counter sees them all. Nothing resets the counter, so the allocations of a stretch of
// code are the difference between two readings of AllocationCount.
std::atomic<long> allocations{0};

void* CountedAllocation(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which the throwing forms would take for exhausted memory, so a
    // zero size asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

long AllocationCount() { return allocations.load(); }

void* operator new(std::size_t size) {
    if (void* memory = CountedAllocation(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = CountedAllocation(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
