// The replaced global allocation functions: malloc and free, refusing sizes from a
// threshold while an AllocationRefusal lives. They live in their own file so that no
// caller sees them inline.
#include "tests/desktop/RefusingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::size_t NothingRefused = std::numeric_limits<std::size_t>::max();
// Atomic because any thread may allocate while a test changes the threshold. Its initialiser is a
// constant, so it is ready before the first allocation made during static initialisation.
std::atomic<std::size_t> smallestRefusedSize{NothingRefused};

void* Allocation(std::size_t size) {
    if (size >= smallestRefusedSize.load()) return nullptr;
    // malloc(0) may return null, which the callers below would take for a refusal, so an empty
    // request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

AllocationRefusal::AllocationRefusal(std::size_t smallestRefused) {
    smallestRefusedSize.store(smallestRefused);
}

AllocationRefusal::~AllocationRefusal() {
    // There is one threshold for the whole process, so refusals do not stack: the end of any
    // AllocationRefusal lifts the refusal altogether.
    smallestRefusedSize.store(NothingRefused);
}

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
// Every form of new takes its memory from malloc, so every form of delete must hand it to free;
// the sized and nothrow forms ignore their extra argument.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
