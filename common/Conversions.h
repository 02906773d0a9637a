// Number conversions and checked floating-point arithmetic. A float converted to an
// integer goes to the nearest integer, a value exactly half-way going to the even
// neighbour, and raises ERR_CONVERSION_OVERFLOW when the result does not fit.
// An arithmetic result that is not a finite number raises the matching float fault.
#pragma once

#include <cstdint>

// Raises ERR_CONVERSION_OVERFLOW for the named conversion.
[[noreturn]] void RaiseConversionOverflow(const char* operation);

// Nearest byte 0..255; outside that range (or not a number) raises an overflow. Inline
// and without branches on the value's fraction: the normal map converts three components
// of every texel.
inline std::uint8_t ConvertToByte(double value) {
    // Every value that rounds into the byte's range lies in [-0.5, 255.5); a value that is
    // not a number fails the test too.
    if (!(value >= -0.5 && value < 255.5)) RaiseConversionOverflow("conversion to byte");
    // The truncation is the whole part for values from 0 and gives 0 below, where the
    // negative fraction never rounds up.
    const int whole = static_cast<int>(value);
    const double fraction = value - whole;
    const int up = int{fraction > 0.5} | (int{fraction == 0.5} & whole);
    return static_cast<std::uint8_t>(whole + up);
}

// Nearest 16-bit integer -32768..32767; outside that range raises an overflow.
std::int16_t ConvertToInteger16(double value);

// Passes a finite result through; an infinite one raises ERR_FLOAT_OVERFLOW and a
// not-a-number one ERR_FLOAT_INVALID_OPERATION. `operation` names the step.
double CheckArithmetic(double result, const char* operation);

// numerator / denominator; a zero denominator raises ERR_FLOAT_DIVIDE_BY_ZERO, and
// the quotient is checked like any other result.
double CheckedDivide(double numerator, double denominator, const char* operation);
