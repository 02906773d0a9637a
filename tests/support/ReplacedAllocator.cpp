// The replaced global allocation functions: malloc and free, with a count, refusing
// sizes from a threshold while an AllocationRefusal lives. They live in their own file
// so that no caller sees them inline, and outside the support library so that only the
// executables that ask for them get them.
#include "tests/support/ReplacedAllocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::size_t NothingRefused = std::numeric_limits<std::size_t>::max();
std::atomic<std::size_t> smallestRefusedSize{NothingRefused};
std::atomic<long> allocations{0};
std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> peakHeldBytes{0};

// The bytes the C library gave a block, under its name on each system.
std::size_t UsableSize(void* memory) {
#if defined(_WIN32)
    return _msize(memory);
#else
    return malloc_usable_size(memory);
#endif
}

void* Allocation(std::size_t size) {
    ++allocations;
    if (size >= smallestRefusedSize.load()) return nullptr;
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory != nullptr) {
        const std::size_t held = heldBytes += UsableSize(memory);
        std::size_t peak = peakHeldBytes.load();
        while (held > peak && !peakHeldBytes.compare_exchange_weak(peak, held)) {
        }
    }
    return memory;
}

void Release(void* memory) {
    if (memory != nullptr) heldBytes -= UsableSize(memory);
    std::free(memory);
}

}  // namespace

long AllocationCount() { return allocations.load(); }

std::size_t HeldBytes() { return heldBytes.load(); }

std::size_t PeakHeldBytes() { return peakHeldBytes.load(); }

void ResetPeakHeldBytes() { peakHeldBytes.store(heldBytes.load()); }

AllocationRefusal::AllocationRefusal(std::size_t smallestRefused) { smallestRefusedSize.store(smallestRefused); }

AllocationRefusal::~AllocationRefusal() { smallestRefusedSize.store(NothingRefused); }

void* operator new(std::size_t size) {
    if (void* memory = Allocation(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = Allocation(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocation(size); }
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Release(memory); }
