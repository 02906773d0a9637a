// A Boolean stored as a 16-bit number: true is all bits set (-1), false is 0.
// Any nonzero value reads as true.
#pragma once

#include <cstdint>

using Boolean = std::int16_t;

inline constexpr Boolean BooleanTrue = -1;
inline constexpr Boolean BooleanFalse = 0;

constexpr Boolean ToBoolean(bool value) { return value ? BooleanTrue : BooleanFalse; }
