// The replaced global allocation functions: malloc and free, with a count, refusing
// sizes from a threshold while an AllocationRefusal lives. They live in their own file
// so that no caller sees them inline, and outside the support library so that only the
// executables that ask for them get them.
#include "tests/support/ReplacedAllocator.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::size_t NothingRefused = std::numeric_limits<std::size_t>::max();
std::atomic<std::size_t> smallestRefusedSize{NothingRefused};
std::atomic<long> allocations{0};

void* Allocation(std::size_t size) {
    ++allocations;
    if (size >= smallestRefusedSize.load()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

long AllocationCount() { return allocations.load(); }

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
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
