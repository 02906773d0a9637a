// Number conversions round half to even and overflow outside their range; arithmetic
// checks turn non-finite results into coded errors; the coded error and its code in hex.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Conversions.h"
#include "common/ResultError.h"

namespace {

// Gives the code of the ResultError that raise throws, or 0 when it throws nothing, which matches
// none of the expected faults. It takes a plain function pointer, so only lambdas without captures
// can be passed.
HRESULT CodeOf(void (*raise)()) {
    try {
        raise();
    } catch (const ResultError& error) {
        return error.Code();
    }
    return 0;
}

struct ByteCase {
    double value;
    int expected;
};

TEST(ConvertToByte, RoundsToNearestWithHalvesToEven) {
    // Ties go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. The range applies
    // to the rounded value, so -0.5 is accepted as 0.
    const ByteCase cases[] = {
        {0.0, 0},     {0.4999, 0},  {0.5, 0},     {1.5, 2},     {2.5, 2},     {64.5, 64},
        {191.5, 192}, {227.25, 227}, {254.5, 254}, {254.6, 255}, {255.0, 255}, {-0.5, 0},
        {255.4999, 255}, {-0.25, 0},  {-0.4999, 0}, {3.5, 4},    {0.5000001, 1}, {127.5, 128},
    };
    for (const ByteCase& c : cases) {
        EXPECT_EQ(ConvertToByte(c.value), c.expected) << c.value;
    }
}

TEST(ConvertToByte, OverflowsOutsideItsRange) {
    // 255.5 is a tie that rounds to 256 and so no longer fits. NaN compares false with every
    // bound, so a check that only looks for values too low or too high would let it through.
    for (double value : {255.5, 256.0, -0.5000001, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
        // Written out instead of using CodeOf, because a lambda that captures value does not
        // convert to a function pointer.
        try {
            ConvertToByte(value);
            ADD_FAILURE() << value << " did not overflow";
        } catch (const ResultError& error) {
            EXPECT_EQ(error.Code(), ERR_CONVERSION_OVERFLOW) << value;
        }
    }
}

TEST(ConvertToInteger16, RoundsHalvesToEvenAndKeepsItsRange) {
    // The same tie rule decides both ends: -32768.5 rounds to the even -32768 and fits, but
    // 32767.5 rounds to 32768 and overflows.
    EXPECT_EQ(ConvertToInteger16(-32768.5), -32768);
    EXPECT_EQ(ConvertToInteger16(32766.5), 32766);
    EXPECT_EQ(ConvertToInteger16(-2.5), -2);
    EXPECT_EQ(ConvertToInteger16(-3.5), -4);
    EXPECT_EQ(ConvertToInteger16(32767.0), 32767);
    EXPECT_EQ(CodeOf([] { ConvertToInteger16(32767.5); }), ERR_CONVERSION_OVERFLOW);
    EXPECT_EQ(CodeOf([] { ConvertToInteger16(-32769.0); }), ERR_CONVERSION_OVERFLOW);
}

TEST(CheckedArithmetic, NonFiniteResultsRaiseTheirFaults) {
    EXPECT_EQ(CheckArithmetic(1.5, "sum"), 1.5);
    EXPECT_EQ(CodeOf([] { CheckArithmetic(std::numeric_limits<double>::infinity(), "product"); }),
              ERR_FLOAT_OVERFLOW);
    EXPECT_EQ(CodeOf([] { CheckArithmetic(std::nan(""), "root"); }), ERR_FLOAT_INVALID_OPERATION);
    // The quotient would be infinite here as well, but a zero divisor has its own code, distinct
    // from overflow.
    EXPECT_EQ(CodeOf([] { CheckedDivide(1.0, 0.0, "quotient"); }), ERR_FLOAT_DIVIDE_BY_ZERO);
    // The true quotient, 1e600, is beyond the largest double, about 1.8e308.
    EXPECT_EQ(CodeOf([] { CheckedDivide(1e300, 1e-300, "quotient"); }), ERR_FLOAT_OVERFLOW);
    EXPECT_EQ(CheckedDivide(3.0, 2.0, "quotient"), 1.5);
}

TEST(ResultError, CarriesCodeAndOperation) {
    // The code has its top bit set, so the cast makes it negative, which is what FAILED tests; 0
    // and 1 both count as success.
    const ResultError error(static_cast<HRESULT>(0x88760868u), "IDirect3DDevice8::Present");
    EXPECT_EQ(error.Code(), static_cast<HRESULT>(0x88760868u));
    EXPECT_EQ(error.Operation(), "IDirect3DDevice8::Present");
    EXPECT_STREQ(error.what(), "IDirect3DDevice8::Present failed with 0x88760868");
    EXPECT_TRUE(FAILED(error.Code()));
    EXPECT_TRUE(SUCCEEDED(0));
    EXPECT_TRUE(SUCCEEDED(1));
}

TEST(HexResultCode, GivesEightUpperCaseDigits) {
    const struct {
        HRESULT code;
        const char* text;
    } cases[] = {
        {0, "0x00000000"},
        {1, "0x00000001"},
        {ERR_FLOAT_DIVIDE_BY_ZERO, "0xC000008E"},
        {-1, "0xFFFFFFFF"},
    };
    // Small codes are padded with zeros to eight digits, and a negative code shows its 32-bit
    // pattern, so -1 gives 0xFFFFFFFF.
    for (const auto& c : cases) EXPECT_EQ(HexResultCode(c.code), c.text);
}

}  // namespace
