// A 32-bit colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7. In memory
// (little-endian) its bytes are blue, green, red, alpha, the layout of a texel.
#pragma once

#include <cstdint>

using ColourWord = std::uint32_t;

// A direction component -1..1 travels in a colour channel as component * 127 + 128, so
// that 128 stands for 0. The normal map's texels and the light's colour both use it: the
// dot product of the two is only right when they agree.
inline constexpr float DirectionChannelScale = 127.0f;
inline constexpr float DirectionChannelOffset = 128.0f;
