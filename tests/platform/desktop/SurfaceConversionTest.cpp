// The conversions into window surfaces of other depths: each layout's pixels, read back
// through the layout's masks, give the device's colours within the layout's steps, only
// the area asked for is written, and a layout without a conversion gets none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/desktop/display/SurfaceConversion.h"

namespace {

struct Format {
    const char* name;
    SurfacePixelLayout layout;
    // The largest difference a channel may show after the round trip: the layout's step.
    int tolerance;
};

// The channel under `mask` of the pixel, widened to 0..255.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const std::uint32_t largest = mask >> shift;
    return static_cast<int>((((pixel & mask) >> shift) * 255 + largest / 2) / largest);
}

class SurfaceConversionTest : public testing::TestWithParam<Format> {};

// A few colours that tell the channels apart, with the top byte not meaningful.
constexpr std::uint32_t Colours[] = {0x00000000u, 0xFFFFFFFFu, 0x12FF0000u, 0x0000FF00u,
                                     0x000000FFu, 0x00804020u, 0x7F13579Bu, 0x00FEDCBAu};
constexpr int AreaWidth = 4;
constexpr int AreaHeight = 2;
static_assert(sizeof(Colours) / sizeof(Colours[0]) == AreaWidth * AreaHeight);

TEST_P(SurfaceConversionTest, ReadBackGivesTheDevicesColours) {
    const SurfacePixelLayout& layout = GetParam().layout;
    const PixelConversion conversion = ConversionInto(layout);
    ASSERT_NE(conversion, nullptr);

    // A surface of 6 x 4 pixels whose rows are padded; the area is at (1,1).
    constexpr int SurfaceWidth = 6;
    constexpr int SurfaceHeight = 4;
    const int bytes = layout.bytesPerPixel;
    const int pitch = SurfaceWidth * bytes + 5;
    std::vector<std::uint32_t> scaled(SurfaceWidth * SurfaceHeight, 0);
    for (int y = 0; y < AreaHeight; ++y) {
        for (int x = 0; x < AreaWidth; ++x) scaled[(1 + y) * SurfaceWidth + 1 + x] = Colours[y * AreaWidth + x];
    }
    constexpr std::uint8_t Untouched = 0xA5;
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * SurfaceHeight, Untouched);
    ASSERT_TRUE(ConvertArea(conversion, scaled.data(), SurfaceWidth, FitRectangle{1, 1, AreaWidth, AreaHeight},
                            surface.data(), pitch, bytes));

    for (int y = 0; y < SurfaceHeight; ++y) {
        for (int x = 0; x < SurfaceWidth; ++x) {
            const std::uint8_t* at = surface.data() + y * pitch + x * bytes;
            const bool inside = x >= 1 && x <= AreaWidth && y >= 1 && y <= AreaHeight;
            if (!inside) {
                for (int b = 0; b < bytes; ++b) EXPECT_EQ(at[b], Untouched) << "written outside at " << x << "," << y;
                continue;
            }
            std::uint32_t pixel = 0;
            for (int b = bytes - 1; b >= 0; --b) pixel = pixel << 8 | at[b];
            const std::uint32_t wanted = Colours[(y - 1) * AreaWidth + x - 1];
            EXPECT_LE(std::abs(Channel(pixel, layout.redMask) - int((wanted >> 16) & 0xFF)), GetParam().tolerance)
                << x << "," << y;
            EXPECT_LE(std::abs(Channel(pixel, layout.greenMask) - int((wanted >> 8) & 0xFF)), GetParam().tolerance)
                << x << "," << y;
            EXPECT_LE(std::abs(Channel(pixel, layout.blueMask) - int(wanted & 0xFF)), GetParam().tolerance)
                << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, SurfaceConversionTest,
                         testing::Values(Format{"thirty_bits", {4, 0x3FF00000u, 0x000FFC00u, 0x000003FFu}, 1},
                                         Format{"sixteen_bits", {2, 0xF800u, 0x07E0u, 0x001Fu}, 8},
                                         Format{"fifteen_bits", {2, 0x7C00u, 0x03E0u, 0x001Fu}, 8},
                                         Format{"packed_24_bits", {3, 0xFF0000u, 0x00FF00u, 0x0000FFu}, 0}),
                         [](const testing::TestParamInfo<Format>& info) { return info.param.name; });

TEST(SurfaceConversion, LayoutsWithoutAConversionGetNone) {
    // A palette, red and blue swapped in 32 and in 24 bits.
    for (const SurfacePixelLayout& layout :
         {SurfacePixelLayout{1, 0, 0, 0}, SurfacePixelLayout{4, 0x000000FFu, 0x0000FF00u, 0x00FF0000u},
          SurfacePixelLayout{3, 0x0000FFu, 0x00FF00u, 0xFF0000u}}) {
        EXPECT_EQ(ConversionInto(layout), nullptr) << layout.bytesPerPixel << " bytes, red " << layout.redMask;
    }
}

}  // namespace
