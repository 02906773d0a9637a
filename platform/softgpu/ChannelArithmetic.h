// Byte arithmetic every kernel shares: rounding a channel product back to a byte, and a
// float channel value to a byte.
#pragma once

#include <cstdint>

// round(v / 255) for a product of two bytes (v in 0 .. 255 * 255), without a division:
// the same steps as the vector kernels take in 16-bit lanes.
inline std::uint32_t DivideBy255(std::uint32_t v) {
    const std::uint32_t t = v + 128;
    return (t + (t >> 8)) >> 8;
}

// round(v / 255) for any v: the same rounding as DivideBy255 (v / 255 is never a half),
// for sums of scaled products that leave its range.
inline std::uint32_t RoundedDivideBy255(std::uint32_t v) {
    return (v + 127) / 255;
}

// A channel value 0..255 (float) rounded to the nearest byte; NaN gives 0.
inline std::uint32_t ChannelByte(float value) {
    value = value > 0.0f ? value : 0.0f;
    value = value < 255.0f ? value : 255.0f;
    return static_cast<std::uint32_t>(value + 0.5f);
}
