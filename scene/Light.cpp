// The orbiting light: one fixed step along a circle round the display centre per frame,
// its marker vertex, its direction in the normal map's frame, and the packing of a
// direction into a colour laid out like a normal-map texel.
#include <cmath>

#include "common/ColourWord.h"
#include "common/Conversions.h"
#include "form/SceneConstants.h"
#include "form/frmMain.h"
#include "gfx/Helpers.h"

void frmMain::AdvanceLight(float& LightAngle) {
    LightAngle = static_cast<float>(CheckArithmetic(double{LightAngle} + LightAngleStep, "light angle step"));
    // The difference is exact, so the wrapped angle loses nothing.
    if (LightAngle > LightAngleWrap) LightAngle = static_cast<float>(double{LightAngle} - double{LightAngleWrap});

    const double radians = CheckArithmetic(double{LightAngle} * DegreesToRadians, "light angle in radians");
    // Angle 0 is right of the centre; growing angles move the light downwards first.
    const float px = static_cast<float>(
        CheckArithmetic(std::cos(radians) * LightOrbitRadius + DisplayWidth / 2.0, "light position x"));
    const float py = static_cast<float>(
        CheckArithmetic(std::sin(radians) * LightOrbitRadius + DisplayHeight / 2.0, "light position y"));

    LightMarker.x = px;
    LightMarker.y = py;
    LightMarker.z = 0.0f;
    LightMarker.rhw = 1.0f;
    LightMarker.diffuse = ColourARGB(255, 255, 255, 255);

    // The normal map's x runs down the screen and its y across, so the vertical
    // position gives x and the horizontal one y, each scaled to -1..+1.
    LightDir.y = static_cast<float>(CheckedDivide(double{px} + double{px}, DisplayWidth, "light direction y") - 1.0);
    LightDir.x = static_cast<float>(CheckedDivide(double{py} + double{py}, DisplayHeight, "light direction x") - 1.0);
    LightDir.z = 0.0f;

    const float planarLength = Vec3Length(LightDir);
    if (planarLength > PlanarLengthLimit) {
        Vec3Normalize(LightDir, LightDir);
    } else {
        const double x = LightDir.x;
        const double y = LightDir.y;
        LightDir.z =
            static_cast<float>(CheckArithmetic(std::sqrt(std::fabs(1.0 - x * x - y * y)), "light direction z"));
    }
}

ColourWord frmMain::EncodeVector(const Vector3& direction, float height) {
    const int red = ConvertToInteger16(
        CheckArithmetic(double{direction.x} * DirectionChannelScale + DirectionChannelOffset, "encoding of x"));
    const int green = ConvertToInteger16(
        CheckArithmetic(double{direction.y} * DirectionChannelScale + DirectionChannelOffset, "encoding of y"));
    const int blue = ConvertToInteger16(
        CheckArithmetic(double{direction.z} * DirectionChannelScale + DirectionChannelOffset, "encoding of z"));
    const int alpha = ConvertToInteger16(CheckArithmetic(double{height} * EncodeHeightScale, "encoding of height"));
    return ColourARGB(alpha, red, green, blue);
}
