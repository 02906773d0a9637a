// Number conversions and checked floating-point arithmetic. A float converted to an
// integer goes to the nearest integer, a value exactly half-way going to the even
// neighbour, and raises ERR_CONVERSION_OVERFLOW when the result does not fit.
// An arithmetic result that is not a finite number raises the matching float fault.
#pragma once

#include <cstdint>

// Nearest byte 0..255; outside that range (or not a number) raises an overflow.
std::uint8_t ConvertToByte(double value);

// Nearest 16-bit integer -32768..32767; outside that range raises an overflow.
std::int16_t ConvertToInteger16(double value);

// Passes a finite result through; an infinite one raises ERR_FLOAT_OVERFLOW and a
// not-a-number one ERR_FLOAT_INVALID_OPERATION. `operation` names the step.
double CheckArithmetic(double result, const char* operation);

// numerator / denominator; a zero denominator raises ERR_FLOAT_DIVIDE_BY_ZERO, and
// the quotient is checked like any other result.
double CheckedDivide(double numerator, double denominator, const char* operation);
