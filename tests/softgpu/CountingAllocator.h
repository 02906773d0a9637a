// Global allocation functions that count every allocation, for the executable that
// links CountingAllocator.cpp.
#pragma once

// Allocations made through operator new (any form) since the program started.
long AllocationCount();
