// Round-half-to-even conversions with overflow errors, and finite-result checks.
#include "common/Conversions.h"

#include <cmath>

#include "common/ResultError.h"

namespace {

// Rounds to the nearest integer with ties to even, independent of the current
// floating-point rounding mode.
double RoundHalfToEven(double value) {
    double nearest = std::round(value);  // ties away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(nearest, 2.0) != 0.0) {
        nearest -= std::copysign(1.0, value);
    }
    return nearest;
}

double RoundInRange(double value, double lowest, double highest, const char* operation) {
    if (std::isnan(value)) RaiseConversionOverflow(operation);
    const double rounded = RoundHalfToEven(value);
    if (rounded < lowest || rounded > highest) RaiseConversionOverflow(operation);
    return rounded;
}

}  // namespace

void RaiseConversionOverflow(const char* operation) {
    throw ResultError(ERR_CONVERSION_OVERFLOW, operation);
}

std::int16_t ConvertToInteger16(double value) {
    return static_cast<std::int16_t>(RoundInRange(value, -32768.0, 32767.0, "conversion to 16-bit integer"));
}

double CheckArithmetic(double result, const char* operation) {
    if (std::isnan(result)) throw ResultError(ERR_FLOAT_INVALID_OPERATION, operation);
    if (std::isinf(result)) throw ResultError(ERR_FLOAT_OVERFLOW, operation);
    return result;
}

double CheckedDivide(double numerator, double denominator, const char* operation) {
    if (denominator == 0.0) throw ResultError(ERR_FLOAT_DIVIDE_BY_ZERO, operation);
    return CheckArithmetic(numerator / denominator, operation);
}
