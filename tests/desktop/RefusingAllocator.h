// Global allocation functions that can be told to refuse, for the executable that links
// RefusingAllocator.cpp: they show what code does when memory runs out.
#pragma once

#include <cstddef>

// While it lives, every operator new of at least smallestRefused bytes fails: the
// throwing forms throw std::bad_alloc, the others give null.
class AllocationRefusal {
public:
    explicit AllocationRefusal(std::size_t smallestRefused);
    AllocationRefusal(const AllocationRefusal&) = delete;
    AllocationRefusal& operator=(const AllocationRefusal&) = delete;
    ~AllocationRefusal();
};
