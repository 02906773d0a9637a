// The height, normal and encode passes of the normal map. Each pass visits the texels
// row by row, columns innermost, with a byte offset that grows by 4 per texel.
#include "bump/NormalMapPasses.h"

#include "common/ColourWord.h"
#include "common/Conversions.h"
#include "gfx/Helpers.h"

namespace {

// A rise of 64 height levels between neighbouring texels is a slope of 45 degrees.
constexpr double HeightScale = 64.0;

float ScaledHeight(std::uint8_t height) { return static_cast<float>(height / HeightScale); }

}  // namespace

void ComputeHeightField(ConstLevelBytes sourceTexels, TexelHeights heightField) {
    std::int32_t offset = 0;
    std::size_t texel = 0;
    for (int row = 0; row < NormalMapSize; ++row) {
        for (int column = 0; column < NormalMapSize; ++column) {
            const std::int32_t sum = std::int32_t{sourceTexels[offset]} + sourceTexels[offset + 1] +
                                     sourceTexels[offset + 2];
            // A sum 3k + 1 or 3k + 2 is never half-way, so the rounding rule never matters.
            heightField[texel] = ConvertToByte(sum / 3.0);
            ++texel;
            offset += 4;
        }
    }
}

void ComputeTexelNormal(Vector3& normal, const Vector3& P0, const Vector3& P1, const Vector3& P2) {
    Vector3 E1;
    Vector3 E2;
    Vec3Subtract(E1, P1, P0);
    Vec3Subtract(E2, P2, P0);
    Vec3Cross(normal, E1, E2);
    Vec3Normalize(normal, normal);
}

void ComputeNormalField(ConstTexelHeights heightField, TexelNormals normalField) {
    const auto heightAt = [&](int row, int column) {
        return ScaledHeight(heightField[std::size_t(row) * NormalMapSize + column]);
    };
    for (int row = 0; row < NormalMapSize; ++row) {
        for (int column = 0; column < NormalMapSize; ++column) {
            const float r = static_cast<float>(row);
            const float c = static_cast<float>(column);
            const Vector3 P0{r, c, heightAt(row, column)};
            // Outside the image the surface counts as height 0.
            const Vector3 P1{r + 1.0f, c, row + 1 < NormalMapSize ? heightAt(row + 1, column) : 0.0f};
            const Vector3 P2{r, c + 1.0f, column + 1 < NormalMapSize ? heightAt(row, column + 1) : 0.0f};
            ComputeTexelNormal(normalField[std::size_t(row) * NormalMapSize + column], P0, P1, P2);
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
