// Global allocation functions that count every allocation and can be told to refuse,
// for a test executable that lists tests/support/ReplacedAllocator.cpp among its
// sources: they show whether code allocates, and what it does when memory runs out.
#pragma once

#include <cstddef>

// Allocations made through operator new (any form) since the program started.
long AllocationCount();

// While it lives, every operator new of at least smallestRefused bytes fails: the
// throwing forms throw std::bad_alloc, the others give null.
class AllocationRefusal {
public:
    explicit AllocationRefusal(std::size_t smallestRefused);
    AllocationRefusal(const AllocationRefusal&) = delete;
    AllocationRefusal& operator=(const AllocationRefusal&) = delete;
    ~AllocationRefusal();
};
