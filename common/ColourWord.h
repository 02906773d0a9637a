// A 32-bit colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7. In memory
// (little-endian) its bytes are blue, green, red, alpha, the layout of a texel.
#pragma once

#include <cstdint>

using ColourWord = std::uint32_t;
