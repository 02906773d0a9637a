// The bytes of one value read as another type of the same size: render states carry
// floats in DWORDs. Spelled on the compiler's built-in, which every standard library the
// program is built with has, including those without std::bit_cast.
#pragma once

#include <type_traits>

template <typename To, typename From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "both types must have the same size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                  "only plain bytes may be reread");
    return __builtin_bit_cast(To, from);
}
