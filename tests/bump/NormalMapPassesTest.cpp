// The height, normal and encode passes over whole 256 x 256 levels: flat, full-height,
// single-texel and ramp images, the rounding of heights, and the closed form of the
// encoded normal for every pair of neighbour differences.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "bump/NormalMapPasses.h"
#include "common/ResultError.h"
#include "gfx/Helpers.h"

namespace {

// The unit normal of the small triangle P0, P1, P2 at a texel (P1 one row on, P2 one
// column on) by the general steps: normalised (P1 - P0) x (P2 - P0). The normal pass
// writes these steps out for its triangles and must give the very same bits.
void ComputeTexelNormal(Vector3& normal, const Vector3& P0, const Vector3& P1, const Vector3& P2) {
    Vector3 E1;
    Vector3 E2;
    Vec3Subtract(E1, P1, P0);
    Vec3Subtract(E2, P2, P0);
    Vec3Cross(normal, E1, E2);
    Vec3Normalize(normal, normal);
}

// Bit for bit, so that a zero's sign counts too.
bool SameBits(const Vector3& a, const Vector3& b) {
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
}

using Texel = std::array<int, 4>;  // blue, green, red, alpha: the bytes in memory order

std::size_t OffsetOf(int row, int column) { return 4 * (std::size_t(row) * NormalMapSize + column); }

// A source level whose texel (r, c) has the grey value height(r, c) in blue, green and
// red, and `alpha` in its alpha byte.
std::vector<std::uint8_t> GreySource(const std::function<int(int, int)>& height, std::uint8_t alpha = 0) {
    std::vector<std::uint8_t> source(NormalMapLevelBytes);
    for (int row = 0; row < NormalMapSize; ++row) {
        for (int column = 0; column < NormalMapSize; ++column) {
            const auto grey = static_cast<std::uint8_t>(height(row, column));
            const std::size_t offset = OffsetOf(row, column);
            source[offset] = source[offset + 1] = source[offset + 2] = grey;
            source[offset + 3] = alpha;
        }
    }
    return source;
}

std::vector<std::uint8_t> NormalTexelsOf(const std::vector<std::uint8_t>& source) {
    std::vector<std::uint8_t> heights(NormalMapTexelCount);
    std::vector<Vector3> normals(NormalMapTexelCount);
    std::vector<std::uint8_t> texels(NormalMapLevelBytes);
    ComputeHeightField(ConstLevelBytes(source), TexelHeights(heights));
    ComputeNormalField(ConstTexelHeights(heights), TexelNormals(normals));
    EncodeNormalTexels(ConstTexelNormals(normals), ConstTexelHeights(heights), LevelBytes(texels));
    return texels;
}

Texel TexelAt(const std::vector<std::uint8_t>& level, int row, int column) {
    const std::size_t offset = OffsetOf(row, column);
    return {level[offset], level[offset + 1], level[offset + 2], level[offset + 3]};
}

// The encoded colour bytes of a texel whose forward neighbours differ from it by a (next
// row) and b (next column), evaluated in double precision.
Texel ClosedForm(int a, int b, int height) {
    const double length = std::sqrt(double(a) * a + double(b) * b + 4096.0);
    return {static_cast<int>(std::lround(128.0 + 127.0 * 64.0 / length)),
            static_cast<int>(std::lround(128.0 - 127.0 * b / length)),
            static_cast<int>(std::lround(128.0 - 127.0 * a / length)), height};
}

constexpr Texel Flat(int height) { return {255, 128, 128, height}; }

constexpr int Last = NormalMapSize - 1;

TEST(NormalMapPasses, BlackImageIsFlatEverywhereWhateverTheSourceAlpha) {
    // The outside counts as height 0, the same as the image, so the edges are flat too.
    // The source alpha of 255 is not read: the heights, and so the output alpha, are 0.
    const auto texels = NormalTexelsOf(GreySource([](int, int) { return 0; }, 255));
    for (int row = 0; row < NormalMapSize; ++row) {
        for (int column = 0; column < NormalMapSize; ++column) {
            ASSERT_EQ(TexelAt(texels, row, column), Flat(0)) << row << ", " << column;
        }
    }
}

TEST(NormalMapPasses, WhiteImageDropsToZeroBeyondTheLastRowAndColumn) {
    const auto texels = NormalTexelsOf(GreySource([](int, int) { return 255; }, 0x5A));
    for (int row = 0; row < NormalMapSize; ++row) {
        for (int column = 0; column < NormalMapSize; ++column) {
            Texel expected = Flat(255);
            if (row == Last && column == Last) {
                expected = {150, 216, 216, 255};
            } else if (row == Last) {
                expected = {159, 128, 251, 255};
            } else if (column == Last) {
                expected = {159, 251, 128, 255};
            }
            ASSERT_EQ(TexelAt(texels, row, column), expected) << row << ", " << column;
        }
    }
}

TEST(NormalMapPasses, HeightIsTheRoundedMeanOfBlueGreenAndRed) {
    struct Case {
        std::uint8_t blue, green, red, alpha;
        int height;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0},     {1, 1, 0, 0, 1},     {2, 0, 0, 0, 1},      {255, 0, 0, 0, 85},
        {0, 255, 0, 0, 85},  {0, 0, 255, 0, 85},  {10, 20, 30, 0, 20},  {1, 2, 2, 0, 2},
        {255, 255, 254, 0, 255}, {0, 0, 0, 255, 0}, {255, 255, 255, 0, 255}, {3, 3, 2, 255, 3},
    };
    std::vector<std::uint8_t> source(NormalMapLevelBytes);
    std::size_t texel = 0;
    for (const Case& c : cases) {
        source[4 * texel] = c.blue;
        source[4 * texel + 1] = c.green;
        source[4 * texel + 2] = c.red;
        source[4 * texel + 3] = c.alpha;
        ++texel;
    }
    std::vector<std::uint8_t> heights(NormalMapTexelCount);
    ComputeHeightField(ConstLevelBytes(source), TexelHeights(heights));
    texel = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(heights[texel], c.height) << int(c.blue) << " " << int(c.green) << " " << int(c.red);
        ++texel;
    }
}

TEST(NormalMapPasses, OneRaisedTexelTiltsOnlyItselfAndTheTexelsBeforeIt) {
    const auto texels = NormalTexelsOf(GreySource([](int r, int c) { return r == 100 && c == 50 ? 64 : 0; }));
    for (int row = 0; row < NormalMapSize; ++row) {
        for (int column = 0; column < NormalMapSize; ++column) {
            Texel expected = Flat(0);
            if (row == 100 && column == 50) {
                expected = {201, 201, 201, 64};
            } else if (row == 99 && column == 50) {
                expected = {218, 128, 38, 0};
            } else if (row == 100 && column == 49) {
                expected = {218, 38, 128, 0};
            }
            ASSERT_EQ(TexelAt(texels, row, column), expected) << row << ", " << column;
        }
    }
}

struct RampCase {
    const char* name;
    std::function<int(int, int)> height;
    // Texels of the ramp image and what they must hold.
    std::vector<std::pair<std::pair<int, int>, Texel>> texels;
};

class Ramps : public testing::TestWithParam<RampCase> {};

TEST_P(Ramps, GiveTheirListedTexels) {
    const auto texels = NormalTexelsOf(GreySource(GetParam().height));
    for (const auto& [where, expected] : GetParam().texels) {
        EXPECT_EQ(TexelAt(texels, where.first, where.second), expected) << where.first << ", " << where.second;
    }
}

INSTANTIATE_TEST_SUITE_P(
    NormalMapPasses, Ramps,
    testing::Values(
        RampCase{"AlongTheColumns",
                 [](int, int c) { return c; },
                 {{{0, 0}, {255, 126, 128, 0}},
                  {{17, 100}, {255, 126, 128, 100}},
                  {{254, 254}, {255, 126, 128, 254}},
                  {{0, Last}, {159, 251, 128, 255}},
                  {{254, Last}, {159, 251, 128, 255}},
                  {{Last, 0}, {255, 126, 128, 0}},
                  {{Last, 100}, {196, 127, 235, 100}},
                  {{Last, 254}, {159, 128, 251, 254}},
                  {{Last, Last}, {150, 216, 216, 255}}}},
        RampCase{"AlongTheRows",
                 [](int r, int) { return r; },
                 {{{0, 0}, {255, 128, 126, 0}},
                  {{100, 17}, {255, 128, 126, 100}},
                  {{254, 254}, {255, 128, 126, 254}},
                  {{Last, 0}, {159, 128, 251, 255}},
                  {{Last, 254}, {159, 128, 251, 255}},
                  {{0, Last}, {255, 128, 126, 0}},
                  {{100, Last}, {196, 235, 127, 100}},
                  {{254, Last}, {159, 251, 128, 254}},
                  {{Last, Last}, {150, 216, 216, 255}}}},
        RampCase{"FourLevelsAColumnUpToFullHeight",
                 [](int, int c) { return c < 64 ? 4 * c : 255; },
                 {{{0, 0}, {255, 120, 128, 0}},
                  {{0, 63}, {255, 122, 128, 252}},
                  {{0, 64}, {255, 128, 128, 255}},
                  {{0, Last}, {159, 251, 128, 255}}}}),
    [](const testing::TestParamInfo<RampCase>& info) { return std::string(info.param.name); });

// The encoded colour bytes (blue, green, red) of a texel whose neighbours differ by a
// along the row axis and b along the column axis.
Texel EncodedDifference(int a, int b) {
    Vector3 normal;
    ComputeTexelNormal(normal, Vector3{0.0f, 0.0f, 0.0f}, Vector3{1.0f, 0.0f, a / 64.0f}, Vector3{0.0f, 1.0f, b / 64.0f});
    return {EncodeNormalComponent(normal.z), EncodeNormalComponent(normal.y), EncodeNormalComponent(normal.x), 0};
}

TEST(NormalMapPasses, DifferencePairsGiveTheirColours) {
    struct Case {
        int a, b;
        Texel colour;
    };
    const Case cases[] = {
        {0, 0, {255, 128, 128, 0}},      {1, 0, {255, 128, 126, 0}},       {0, 1, {255, 126, 128, 0}},
        {2, 0, {255, 128, 124, 0}},      {32, 0, {242, 128, 71, 0}},       {64, 0, {218, 128, 38, 0}},
        {-64, 0, {218, 128, 218, 0}},    {0, 64, {218, 38, 128, 0}},       {0, -64, {218, 218, 128, 0}},
        {-64, -64, {201, 201, 201, 0}},  {128, 0, {185, 128, 14, 0}},      {255, 0, {159, 128, 5, 0}},
        {-255, 0, {159, 128, 251, 0}},   {0, -255, {159, 251, 128, 0}},    {255, 255, {150, 40, 40, 0}},
        {-255, -255, {150, 216, 216, 0}},
        // The value nearest a half-way point: blue from just above 168.5.
        {-190, -9, {169, 134, 248, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodedDifference(c.a, c.b), c.colour) << c.a << ", " << c.b;
    }
}

TEST(NormalMapPasses, EveryDifferencePairMatchesTheDoublePrecisionClosedForm) {
    for (int a = -255; a <= 255; ++a) {
        for (int b = -255; b <= 255; ++b) {
            const Texel colour = EncodedDifference(a, b);
            ASSERT_EQ(colour, ClosedForm(a, b, 0)) << a << ", " << b;
            // No colour byte is ever 0, and blue never falls below 150.
            ASSERT_GE(colour[0], 150) << a << ", " << b;
            ASSERT_GT(colour[1], 0) << a << ", " << b;
            ASSERT_GT(colour[2], 0) << a << ", " << b;
        }
    }
}

TEST(NormalMapPasses, ArbitraryImageFollowsTheClosedFormOfItsForwardDifferences) {
    std::mt19937 generator(20261222);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> source(NormalMapLevelBytes);
    for (auto& value : source) value = static_cast<std::uint8_t>(byte(generator));

    const auto texels = NormalTexelsOf(source);
    const auto heightAt = [&](int row, int column) {
        if (row > Last || column > Last) return 0;
        const std::size_t offset = OffsetOf(row, column);
        return (source[offset] + source[offset + 1] + source[offset + 2] + 1) / 3;
    };
    for (int row = 0; row < NormalMapSize; ++row) {
        for (int column = 0; column < NormalMapSize; ++column) {
            const int height = heightAt(row, column);
            const Texel expected =
                ClosedForm(heightAt(row + 1, column) - height, heightAt(row, column + 1) - height, height);
            ASSERT_EQ(TexelAt(texels, row, column), expected) << row << ", " << column;
        }
    }
}

// The normal pass takes a short way to the normals: it must land on the same bits as the
// general steps of ComputeTexelNormal on each texel's triangle, whatever the heights.
TEST(NormalMapPasses, TheNormalPassGivesTheBitsOfEachTexelsTriangle) {
    std::mt19937 generator(20261224);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::function<int(int, int)> images[] = {
        [&](int, int) { return byte(generator); },
        // The steepest rises and falls, in both directions, beside flat stretches.
        [](int row, int column) { return ((row / 3 + column / 2) % 3) * 255 / 2; },
    };
    for (const auto& image : images) {
        std::vector<std::uint8_t> heights(NormalMapTexelCount);
        for (int row = 0; row < NormalMapSize; ++row) {
            for (int column = 0; column < NormalMapSize; ++column) {
                heights[std::size_t(row) * NormalMapSize + column] = static_cast<std::uint8_t>(image(row, column));
            }
        }
        std::vector<Vector3> normals(NormalMapTexelCount);
        ComputeNormalField(ConstTexelHeights(heights), TexelNormals(normals));
        const auto scaled = [&](int row, int column) {
            if (row > Last || column > Last) return 0.0f;
            return static_cast<float>(heights[std::size_t(row) * NormalMapSize + column] / 64.0);
        };
        for (int row = 0; row < NormalMapSize; ++row) {
            for (int column = 0; column < NormalMapSize; ++column) {
                const float r = static_cast<float>(row);
                const float c = static_cast<float>(column);
                Vector3 expected;
                ComputeTexelNormal(expected, Vector3{r, c, scaled(row, column)},
                                   Vector3{r + 1.0f, c, scaled(row + 1, column)},
                                   Vector3{r, c + 1.0f, scaled(row, column + 1)});
                const Vector3& normal = normals[std::size_t(row) * NormalMapSize + column];
                ASSERT_TRUE(SameBits(normal, expected)) << row << ", " << column;
            }
        }
    }
}

TEST(NormalMapPasses, EncodeComponentRoundsHalvesToEvenAndRefusesOutOfRange) {
    EXPECT_EQ(EncodeNormalComponent(-1.0f), 1);
    EXPECT_EQ(EncodeNormalComponent(0.0f), 128);
    EXPECT_EQ(EncodeNormalComponent(1.0f), 255);
    // 0.5 * 127 + 128 = 191.5 and -0.5 * 127 + 128 = 64.5.
    EXPECT_EQ(EncodeNormalComponent(0.5f), 192);
    EXPECT_EQ(EncodeNormalComponent(-0.5f), 64);
    try {
        EncodeNormalComponent(1.5f);
        ADD_FAILURE() << "1.5 * 127 + 128 does not fit a byte";
    } catch (const ResultError& error) {
        EXPECT_EQ(error.Code(), ERR_CONVERSION_OVERFLOW);
    }
}

}  // namespace
