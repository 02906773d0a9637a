// What WebAssembly's standard library (Emscripten's libc++) does not have yet of what the
// program uses. The web build includes this before every source file.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
