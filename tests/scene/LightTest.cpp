// The orbiting light: its step, the wrap past a full turn, the marker vertex, the
// direction in the normal map's frame and its colour at the quarter points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/ResultError.h"
#include "gfx/Helpers.h"
#include "tests/scene/SceneFixture.h"

namespace {

using Access = frmMainTestAccess;

// The marker circles (320, 240) at radius 200. One step of 0.05 degrees gives y = 240 + 200 *
// sin(0.05 degrees), about 240.1745, while x stays within the tolerance of 520.
TEST(AdvanceLight, FirstCallMovesTheLightOneStepPastTheRightOfTheCentre) {
    SceneForm scene;
    // Fields the light never writes keep what they hold.
    Access::LightMarker(scene.form).specular = 0x12345678;
    Access::LightMarker(scene.form).tu = 0.25f;
    Access::LightMarker(scene.form).tv = 0.75f;

    float angle = 0.0f;
    Access::AdvanceLight(scene.form, angle);

    // The angle is passed by reference and comes back advanced; the caller keeps it between calls.
    EXPECT_EQ(angle, 0.05f);
    const ScreenVertex& marker = Access::LightMarker(scene.form);
    EXPECT_NEAR(marker.x, 520.0f, 1e-3);
    EXPECT_NEAR(marker.y, 240.1745f, 1e-3);
    EXPECT_EQ(marker.z, 0.0f);
    EXPECT_EQ(marker.rhw, 1.0f);
    EXPECT_EQ(marker.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(marker.specular, 0x12345678u);
    EXPECT_EQ(marker.tu, 0.25f);
    EXPECT_EQ(marker.tv, 0.75f);

    // The axes are crossed: direction x follows the marker's vertical offset over 240, and y its
    // horizontal offset over 320, here 200 / 320 = 0.625. The z value completes a unit vector.
    const Vector3& direction = Access::LightDir(scene.form);
    EXPECT_NEAR(direction.x, 0.000727, 1e-5);
    EXPECT_NEAR(direction.y, 0.625, 1e-5);
    EXPECT_NEAR(direction.z, 0.780625, 1e-5);
    // Channels are component * 127 + 128, rounded: y gives 0.625 * 127 + 128 = 207.375, so 0xCF,
    // and z gives 227.1, so 0xE3. Height 0 leaves alpha at 0.
    EXPECT_EQ(Access::EncodeVector(direction, 0.0f), 0x0080CFE3u);
}

// Starting one step early makes AdvanceLight itself arrive at the quarter point, so the step and
// the position are tested together.
struct QuarterCase {
    float angleBefore;  // one step before the quarter point
    float angleAfter;
    float markerX, markerY;
    float directionX, directionY, directionZ;
    ColourWord colour;
};

class QuarterPoints : public testing::TestWithParam<QuarterCase> {};

TEST_P(QuarterPoints, PutTheLightOnTheCircleAndGiveTheirColour) {
    const QuarterCase& c = GetParam();
    SceneForm scene;
    float angle = c.angleBefore;
    Access::AdvanceLight(scene.form, angle);
    // Must match exactly, since the expected positions and colours below hold for this angle; a
    // miss ends the test.
    ASSERT_EQ(angle, c.angleAfter);

    const ScreenVertex& marker = Access::LightMarker(scene.form);
    EXPECT_NEAR(marker.x, c.markerX, 1e-3);
    EXPECT_NEAR(marker.y, c.markerY, 1e-3);
    const Vector3& direction = Access::LightDir(scene.form);
    EXPECT_NEAR(direction.x, c.directionX, 1e-5);
    EXPECT_NEAR(direction.y, c.directionY, 1e-5);
    EXPECT_NEAR(direction.z, c.directionZ, 1e-5);
    // At 90 degrees x gives 0.833333 * 127 + 128 = 233.8, rounded to 234 or 0xEA; y gives 0x80 and
    // z 0xC6.
    EXPECT_EQ(Access::EncodeVector(direction, 0.0f), c.colour);
}

// The degree factor is a shade below pi/180, so the light falls a little short of each
// quarter point: its other coordinate is off the axis by a few ten-thousandths.
INSTANTIATE_TEST_SUITE_P(
    AdvanceLight, QuarterPoints,
    testing::Values(QuarterCase{89.95f, 90.0f, 320.0003f, 440.0f, 0.833333f, 0.0f, 0.552771f, 0x00EA80C6u},
                    QuarterCase{179.95f, 180.0f, 120.0f, 240.0005f, 0.0f, -0.625f, 0.780625f, 0x008031E3u},
                    QuarterCase{269.95f, 270.0f, 319.9992f, 40.0f, -0.833333f, 0.0f, 0.552771f, 0x001680C6u}),
    [](const testing::TestParamInfo<QuarterCase>& info) {
        // Cast to an integer because a test name cannot hold a decimal point; 90.0 becomes
        // To90Degrees.
        const std::string degrees = std::to_string(static_cast<int>(info.param.angleAfter));
        return "To" + degrees + "Degrees";
    });

// Pins the side of the centre line. The 1e-3 tolerance of the quarter-point test would also accept
// an x slightly below 320.
TEST(AdvanceLight, AtNinetyDegreesTheLightStandsJustRightOfTheCentreLine) {
    SceneForm scene;
    float angle = 89.95f;
    Access::AdvanceLight(scene.form, angle);
    ASSERT_EQ(angle, 90.0f);
    EXPECT_GT(Access::LightMarker(scene.form).x, 320.0f);
    EXPECT_LT(Access::LightMarker(scene.form).x, 320.001f);
}

// The wrap applies to results above 360, not to 360 itself, so a caller can see both ends of the
// range.
TEST(AdvanceLight, AFullTurnIsKeptAndWrapsOnlyOnTheNextCall) {
    SceneForm scene;
    float angle = 359.95f;
    Access::AdvanceLight(scene.form, angle);
    EXPECT_EQ(angle, 360.0f);
    EXPECT_NEAR(Access::LightMarker(scene.form).x, 520.0f, 1e-3);

    Access::AdvanceLight(scene.form, angle);
    EXPECT_GT(angle, 0.0f);
    // Floats near 360 lie about 0.00003 apart, so the wrapped angle is compared with a tolerance.
    EXPECT_NEAR(angle, 0.05f, 1e-4);
}

// Starts from 0 and feeds the angle back in, so rounding errors add up as they do over a real lap.
TEST(AdvanceLight, FirstLapWrapsOneCallAfter7200StepsAndKeepsTheDirectionUnit) {
    SceneForm scene;
    float angle = 0.0f;
    float previous = angle;
    for (int call = 1; call <= 7200; ++call) {
        Access::AdvanceLight(scene.form, angle);
        // Strict growth shows that no wrap happens during these 7200 calls.
        ASSERT_GT(angle, previous) << call;
        ASSERT_LE(angle, 360.0f) << call;
        ASSERT_NEAR(Vec3Length(Access::LightDir(scene.form)), 1.0f, 1e-6) << call;
        // The lowest z is about 0.5528, at 90 and 270 degrees, so the light stays well in front of
        // the surface.
        ASSERT_GT(Access::LightDir(scene.form).z, 0.55f) << call;
        previous = angle;
    }
    // The stored steps fall slightly short of 0.05 above 256 degrees.
    EXPECT_NEAR(angle, 359.986f, 1e-3);
    EXPECT_LT(angle, 360.0f);

    // Call 7201 goes to about 360.036 and wraps to 0.036. The remainder is kept rather than reset
    // to 0.
    Access::AdvanceLight(scene.form, angle);
    EXPECT_NEAR(angle, 0.036f, 1e-3);
}

// Turns a thrown ResultError into its code, with D3D_OK meaning nothing was thrown. Other
// exception types pass through and fail the test.
HRESULT AdvanceFailure(float angle) {
    SceneForm scene;
    try {
        Access::AdvanceLight(scene.form, angle);
    } catch (const ResultError& error) {
        return error.Code();
    }
    return D3D_OK;
}

// Infinity and NaN must be reported with different codes instead of spreading into the marker and
// direction.
TEST(AdvanceLight, NonFiniteAngleIsAnArithmeticFault) {
    EXPECT_EQ(AdvanceFailure(std::numeric_limits<float>::infinity()), ERR_FLOAT_OVERFLOW);
    EXPECT_EQ(AdvanceFailure(std::numeric_limits<float>::quiet_NaN()), ERR_FLOAT_INVALID_OPERATION);
}

}  // namespace
