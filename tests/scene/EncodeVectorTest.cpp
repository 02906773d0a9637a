// The packing of a direction and a height into a colour laid out like a normal-map
// texel, and the light's fixed numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "common/ResultError.h"
#include "form/SceneConstants.h"
#include "tests/support/frmMainTestAccess.h"

namespace {

struct EncodeCase {
    Vector3 direction;
    float height;
    ColourWord colour;
};

TEST(EncodeVector, PacksXYZIntoRedGreenBlueAndTheHeightIntoAlpha) {
    const EncodeCase cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0.0f, 0x008080FFu},
        {{1.0f, 0.0f, 0.0f}, 0.0f, 0x00FF8080u},
        {{-1.0f, 0.0f, 0.0f}, 0.0f, 0x00018080u},
        {{0.0f, -1.0f, 0.0f}, 0.0f, 0x00800180u},
        {{0.0f, 0.0f, 1.0f}, 1.0f, 0xFF8080FFu},
        // Halves go to the even neighbour: 191.5 -> 192, 64.5 -> 64, and 0.5 * 255 -> 128.
        {{0.5f, -0.5f, 0.0f}, 0.5f, 0x80C04080u},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(frmMainTestAccess::EncodeVector(c.direction, c.height), c.colour)
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z << " / " << c.height;
    }
}

HRESULT EncodeFailure(const Vector3& direction, float height) {
    try {
        frmMainTestAccess::EncodeVector(direction, height);
    } catch (const ResultError& error) {
        return error.Code();
    }
    return D3D_OK;
}

TEST(EncodeVector, ChannelOutsideAByteIsAnOverflowNotASpillIntoItsNeighbour) {
    // 1.5 * 127 + 128 = 318.5 fits a 16-bit integer but not a colour channel.
    EXPECT_EQ(EncodeFailure({1.5f, 0.0f, 0.0f}, 0.0f), ERR_CONVERSION_OVERFLOW);
    EXPECT_EQ(EncodeFailure({0.0f, 0.0f, -1.5f}, 0.0f), ERR_CONVERSION_OVERFLOW);
    EXPECT_EQ(EncodeFailure({0.0f, 0.0f, 0.0f}, -0.1f), ERR_CONVERSION_OVERFLOW);
    // Beyond the 16-bit range the conversion itself overflows.
    EXPECT_EQ(EncodeFailure({0.0f, 1000.0f, 0.0f}, 0.0f), ERR_CONVERSION_OVERFLOW);
}

TEST(EncodeVector, NonFiniteComponentIsAnArithmeticFault) {
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(EncodeFailure({infinity, 0.0f, 0.0f}, 0.0f), ERR_FLOAT_OVERFLOW);
    EXPECT_EQ(EncodeFailure({0.0f, 0.0f, 0.0f}, std::numeric_limits<float>::quiet_NaN()),
              ERR_FLOAT_INVALID_OPERATION);
}

TEST(LightConstants, DegreeFactorIsPiToFiveDecimalsOver180) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DegreesToRadians), 0x3F91DF45A50DE270u);
    EXPECT_EQ(DegreesToRadians, 0.017453277777777776);
}

}  // namespace
