// The drawn wall: a relief with gentle slopes that the normal map renders well, and a
// colour picture whose mortar is darker than its stones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tools/imagegen/WallPicture.h"

namespace {

TEST(WallPicture, ReliefUsesTheRangeWithoutCliffs) {
    const WallPictures pictures = DrawWallPictures();
    const GreyPicture& heights = pictures.heights;
    ASSERT_EQ(heights.width, WallPictureSide);
    ASSERT_EQ(heights.height, WallPictureSide);
    ASSERT_EQ(heights.levels.size(), static_cast<std::size_t>(WallPictureSide) * WallPictureSide);

    const auto [lowest, highest] = std::minmax_element(heights.levels.begin(), heights.levels.end());
    EXPECT_LT(*lowest, 50);
    EXPECT_GT(*highest, 200);
    // A rise of 64 levels per texel is 45 degrees; the bevels stay well below that so
    // that every slope catches the light from some side.
    int steepest = 0;
    for (int row = 0; row < WallPictureSide; ++row) {
        for (int column = 0; column + 1 < WallPictureSide; ++column) {
            const auto at = [&](int r, int c) {
                return heights.levels[static_cast<std::size_t>(r) * WallPictureSide + c];
            };
            steepest = std::max(steepest, std::abs(at(row, column + 1) - at(row, column)));
            steepest = std::max(steepest, std::abs(at(column + 1, row) - at(column, row)));
        }
    }
    EXPECT_LE(steepest, 32);
}

TEST(WallPicture, MortarIsDarkerThanStone) {
    const WallPictures pictures = DrawWallPictures();
    const auto brightness = [&](int column, int row) {
        const RgbPixel& pixel = pictures.colours.pixels[static_cast<std::size_t>(row) * WallPictureSide + column];
        return pixel.red + pixel.green + pixel.blue;
    };
    // Row 32 is the groove between the first two courses; row 16 the middle of a block.
    EXPECT_LT(brightness(20, 32), brightness(20, 16));
    EXPECT_LT(pictures.heights.levels[32 * WallPictureSide + 20], pictures.heights.levels[16 * WallPictureSide + 20]);
}

}  // namespace
