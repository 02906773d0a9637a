// Global allocation functions that count every allocation, keep the most bytes held at
// once, and can be told to refuse, for a test or benchmark executable that lists
// tests/support/ReplacedAllocator.cpp among its sources: they show whether code
// allocates, how much it holds at its peak, and what it does when memory runs out.
#pragma once

#include <cstddef>

// Allocations made through operator new (any form) since the program started.
long AllocationCount();

// The bytes held through operator new now, and the most held at once since the last
// ResetPeakHeldBytes (or the start), counted as the allocator hands them out.
std::size_t HeldBytes();
std::size_t PeakHeldBytes();
// Starts the peak again from what is held now.
void ResetPeakHeldBytes();

// While it lives, every operator new of at least smallestRefused bytes fails: the
// throwing forms throw std::bad_alloc, the others give null.
class AllocationRefusal {
public:
    explicit AllocationRefusal(std::size_t smallestRefused);
    AllocationRefusal(const AllocationRefusal&) = delete;
    AllocationRefusal& operator=(const AllocationRefusal&) = delete;
    ~AllocationRefusal();
};
