// SDL's message-bus library keeps a table for the life of the process that SDL never
// frees; under the leak checker, what is allocated while SDL starts is not counted.
#pragma once

// GCC says that AddressSanitizer is on with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define LIBRARY_LEAK_SCOPE_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIBRARY_LEAK_SCOPE_CHECKS_LEAKS 1
#endif
#endif

#if defined(LIBRARY_LEAK_SCOPE_CHECKS_LEAKS)
#include <sanitizer/lsan_interface.h>

using LibraryLeakScope = __lsan::ScopedDisabler;
#else
class LibraryLeakScope {
public:
    LibraryLeakScope() {}
    ~LibraryLeakScope() {}
};
#endif
