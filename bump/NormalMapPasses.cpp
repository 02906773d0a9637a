// The height, normal and encode passes of the normal map. Each pass visits the texels
// row by row, columns innermost, with a byte offset that grows by 4 per texel.
#include "bump/NormalMapPasses.h"

#include <cmath>

#include "common/ColourWord.h"
#include "common/Conversions.h"

namespace {

// A rise of 64 height levels between neighbouring texels is a slope of 45 degrees.
constexpr double HeightScale = 64.0;

}  // namespace

void ComputeHeightField(ConstLevelBytes sourceTexels, TexelHeights heightField) {
    std::size_t offset = 0;
    for (std::size_t texel = 0; texel < NormalMapTexelCount; ++texel) {
        const int sum = int{sourceTexels[offset]} + sourceTexels[offset + 1] + sourceTexels[offset + 2];
        // The nearest whole number to sum / 3: a sum of 3k or 3k + 1 gives k, 3k + 2
        // gives k + 1. No sum is half-way, so no rounding rule is needed.
        heightField[texel] = static_cast<std::uint8_t>((sum + 1) / 3);
        offset += 4;
    }
}

namespace {

// The unit normal of the small triangle P0, P1, P2 at a texel, normalised
// (P1 - P0) x (P2 - P0), written out for the triangle it is at every texel: with P1 one
// row on and P2 one column on, P1 - P0 = (1, 0, a) and P2 - P0 = (0, 1, b), where a
// and b are the scaled rises to the next row and column (exact in single precision, being
// multiples of 1/64 below 4). Their cross product is (0 * b - a, a * 0 - b, 1), every
// step of it exact, and its length is the square root of a sum that is exact in double
// precision as well, so dividing by it here gives the very bits that the general steps
// give. The products with zero stay for the sign of a zero component, -0 where the
// other rise is negative and +0 elsewhere, as in the general steps; -a alone would make
// it -0 on every flat step (the bytes written are the same either way).
Vector3 NormalOfRises(int rowRise, int columnRise) {
    const double a = rowRise / HeightScale;
    const double b = columnRise / HeightScale;
    const double length = std::sqrt(a * a + b * b + 1.0);
    const double x = 0.0 * b - a;
    const double y = a * 0.0 - b;
    return Vector3{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(1.0 / length)};
}

}  // namespace

void ComputeNormalField(ConstTexelHeights heightField, TexelNormals normalField) {
    for (int row = 0; row < NormalMapSize; ++row) {
        const std::size_t rowStart = std::size_t(row) * NormalMapSize;
        const bool lastRow = row + 1 == NormalMapSize;
        for (int column = 0; column < NormalMapSize; ++column) {
            const std::size_t texel = rowStart + column;
            const int height = heightField[texel];
            // Outside the image the surface counts as height 0.
            const int below = lastRow ? 0 : heightField[texel + NormalMapSize];
            const int right = column + 1 < NormalMapSize ? heightField[texel + 1] : 0;
            normalField[texel] = NormalOfRises(below - height, right - height);
        }
    }
}

std::uint8_t EncodeNormalComponent(float component) {
    return ConvertToByte(double{component} * DirectionChannelScale + DirectionChannelOffset);
}

void EncodeNormalTexels(ConstTexelNormals normalField, ConstTexelHeights heightField, LevelBytes normalTexels) {
    std::int32_t offset = 0;
    for (std::size_t texel = 0; texel < NormalMapTexelCount; ++texel) {
        const Vector3& normal = normalField[texel];
        normalTexels[offset] = EncodeNormalComponent(normal.z);
        normalTexels[offset + 1] = EncodeNormalComponent(normal.y);
        normalTexels[offset + 2] = EncodeNormalComponent(normal.x);
        normalTexels[offset + 3] = heightField[texel];
        offset += 4;
    }
}
