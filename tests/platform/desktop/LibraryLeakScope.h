// SDL's message-bus library keeps a table for the life of the process that SDL never
// frees; under the leak checker, what is allocated while SDL starts is not counted.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

using LibraryLeakScope = __lsan::ScopedDisabler;
#else
class LibraryLeakScope {
public:
    LibraryLeakScope() {}
    ~LibraryLeakScope() {}
};
#endif
