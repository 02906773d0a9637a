// Which texels a covered pixel reads and how they are filtered: the magnification and
// minification filters, the address modes, the mip levels and the texture formats.
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "tests/platform/softgpu/ShadingFixture.h"

namespace {

struct FilterCase {
    const char* name;
    DWORD filter;
    DWORD address;
    float u;
    std::uint32_t expected;
};

// What the BORDER address mode reads outside the texture.
constexpr std::uint32_t BorderColour = 0x00F0F0F0;

class FilterTest : public ShadingTest, public ::testing::WithParamInterface<FilterCase> {};

// A 4 x 1 texture of blue levels 0, 40, 80, 200: texel i has its centre at u = (i + 0.5) / 4.
TEST_P(FilterTest, SamplesAroundTexelCentres) {
    const FilterCase& c = GetParam();
    auto texture = MakeTexture(4, 1, {0xFF000000, 0xFF000028, 0xFF000050, 0xFF0000C8});
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_MAGFILTER, c.filter);
    SetStage(0, D3DTSS_ADDRESSU, c.address);
    SetStage(0, D3DTSS_BORDERCOLOR, BorderColour);
    DrawPoint(10, 10, c.u, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(FilterCase{"LinearAtACentre", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.625f, 0x50},
                      FilterCase{"LinearHalfway", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.5f, 0x3C},
                      FilterCase{"LinearQuarter", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.1875f, 0x0A},
                      FilterCase{"LinearWrapsAtZero", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.0f, 0x64},
                      FilterCase{"LinearClampsAtZero", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.0f, 0x00},
                      FilterCase{"LinearClampsPastOne", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1.5f, 0xC8},
                      FilterCase{"LinearWrapsPastOne", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 1.625f, 0x50},
                      FilterCase{"PointBelowABorder", D3DTEXF_POINT, D3DTADDRESS_WRAP, 0.49f, 0x28},
                      FilterCase{"PointAboveABorder", D3DTEXF_POINT, D3DTADDRESS_WRAP, 0.51f, 0x50},
                      FilterCase{"PointWrapsNegative", D3DTEXF_POINT, D3DTADDRESS_WRAP, -0.1f, 0xC8},
                      FilterCase{"PointClampsNegative", D3DTEXF_POINT, D3DTADDRESS_CLAMP, -0.1f, 0x00},
                      // MIRROR runs texels 0 1 2 3 3 2 1 0 and repeats: x = 5.2 is texel 2,
                      // x = -1.2 texel 1; between x = 4 and 5, texels 3 and 2 blend.
                      FilterCase{"PointMirrorsPastOne", D3DTEXF_POINT, D3DTADDRESS_MIRROR, 1.3f, 0x50},
                      FilterCase{"PointMirrorsNegative", D3DTEXF_POINT, D3DTADDRESS_MIRROR, -0.3f, 0x28},
                      FilterCase{"PointMirrorsAgain", D3DTEXF_POINT, D3DTADDRESS_MIRROR, -1.3f, 0x50},
                      FilterCase{"LinearMirrors", D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, 1.25f, 0x8C},
                      // MIRRORONCE mirrors about zero and clamps beyond.
                      FilterCase{"PointMirrorsOnceNegative", D3DTEXF_POINT, D3DTADDRESS_MIRRORONCE, -0.3f, 0x28},
                      FilterCase{"PointMirrorsOnceThenClamps", D3DTEXF_POINT, D3DTADDRESS_MIRRORONCE, -1.3f, 0xC8},
                      FilterCase{"PointClampsPastOneOnce", D3DTEXF_POINT, D3DTADDRESS_MIRRORONCE, 1.3f, 0xC8},
                      // BORDER reads the border colour outside, blending it with the edge texel.
                      FilterCase{"PointBorderOutside", D3DTEXF_POINT, D3DTADDRESS_BORDER, 1.3f, BorderColour},
                      FilterCase{"PointBorderInside", D3DTEXF_POINT, D3DTADDRESS_BORDER, 0.6f, 0x50},
                      FilterCase{"LinearBorderAtZero", D3DTEXF_LINEAR, D3DTADDRESS_BORDER, 0.0f, 0x787878}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadingTest, BilinearBlendsInBothDirections) {
    // 2 x 2 texels; at u = v = 0.5 all four weigh a quarter, under WRAP at (0, 0) too.
    auto texture = MakeTexture(2, 2, {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    DrawPoint(10, 10, 0.5f, 0.5f);
    DrawPoint(11, 10, 0.0f, 0.0f);
    DrawPoint(12, 10, 0.25f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x404040u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x404040u);
    // At u = 0.25 the column is exact, the rows blend halfway.
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x008000u);
}

struct UnscaledCase {
    const char* name;
    DWORD filter;
    D3DFORMAT format;
    // The texel-space offset of the square's left edge: u starts at offset / 256.
    float offset;
};

class UnscaledSquareTest : public ShadingTest, public ::testing::WithParamInterface<UnscaledCase> {};

// The demonstration's square maps a 256 x 256 texture texel for texel; every pixel must
// be the reference blend (or texel) of the texels around its centre, the wrapped first
// row and column included.
TEST_P(UnscaledSquareTest, MatchesTheReferenceAtEveryPixel) {
    const UnscaledCase& c = GetParam();
    const auto texels = NoiseTexels(256 * 256, 3);
    auto texture = MakeTexture(256, 256, texels, c.format);
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_MAGFILTER, c.filter);
    SetStage(0, D3DTSS_MINFILTER, c.filter);
    const float u0 = c.offset / 256.0f;
    const ScreenVertex strip[4] = {{192, 112, 0, 1, 0, 0, u0, 0},
                                   {448, 112, 0, 1, 0, 0, u0 + 1, 0},
                                   {192, 368, 0, 1, 0, 0, u0, 1},
                                   {448, 368, 0, 1, 0, 0, u0 + 1, 1}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_SCREENVERTEX), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::uint32_t fill = c.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    const auto texel = [&](int column, int row) { return texels[(row & 255) * 256 + (column & 255)] | fill; };
    // x = u * 256 - 0.5 at pixel centre px is (px - 192) + offset - 0.5.
    const int fraction = static_cast<int>(std::lround((c.offset + 0.5f) * TexelFractionOne)) % 128;
    for (int py = 112; py < 368; ++py) {
        for (int px = 192; px < 448; ++px) {
            const int column = px - 192 + static_cast<int>(std::floor(c.offset - 0.5f));
            const int row = py - 113;
            std::uint32_t expected;
            if (c.filter == D3DTEXF_POINT) {
                expected = texel(px - 192 + static_cast<int>(std::floor(c.offset)), py - 112);
            } else {
                expected = BlendBilinearPortable(texel(column, row), texel(column + 1, row), texel(column, row + 1),
                                                 texel(column + 1, row + 1), static_cast<std::uint32_t>(fraction), 64);
            }
            ASSERT_EQ(presenter_.Pixel(px, py), expected & 0x00FFFFFFu) << px << "," << py;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnscaledSquareTest,
                         ::testing::Values(UnscaledCase{"Linear", D3DTEXF_LINEAR, D3DFMT_A8R8G8B8, 0.0f},
                                           UnscaledCase{"LinearQuarterOn", D3DTEXF_LINEAR, D3DFMT_A8R8G8B8, 0.25f},
                                           UnscaledCase{"LinearWithoutAlpha", D3DTEXF_LINEAR, D3DFMT_X8R8G8B8, 0.0f},
                                           UnscaledCase{"Point", D3DTEXF_POINT, D3DFMT_A8R8G8B8, 0.0f},
                                           UnscaledCase{"PointWrapping", D3DTEXF_POINT, D3DFMT_A8R8G8B8, 100.0f},
                                           UnscaledCase{"PointWithoutAlpha", D3DTEXF_POINT, D3DFMT_X8R8G8B8, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MinifyCase {
    const char* name;
    DWORD magnify;
    DWORD minify;
    std::uint32_t expected;
};

class MinifyTest : public ShadingTest, public ::testing::WithParamInterface<MinifyCase> {};

// Four texels (blue 0, 40, 80, 200) over two pixels are minified: the second pixel's
// centre lies at x = 1.5 texels, halfway between texels 1 and 2.
TEST_P(MinifyTest, MinifiedPrimitivesUseTheMinificationFilter) {
    const MinifyCase& c = GetParam();
    auto texture = MakeTexture(4, 1, {0xFF000000, 0xFF000028, 0xFF000050, 0xFF0000C8});
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_MAGFILTER, c.magnify);
    SetStage(0, D3DTSS_MINFILTER, c.minify);
    SetStage(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    const ScreenVertex strip[4] = {{0, 0, 0, 1, 0, 0, 0, 0.5f},
                                   {2, 0, 0, 1, 0, 0, 1, 0.5f},
                                   {0, 2, 0, 1, 0, 0, 0, 0.5f},
                                   {2, 2, 0, 1, 0, 0, 1, 0.5f}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(1, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinifyTest,
                         ::testing::Values(MinifyCase{"LinearWhenMinified", D3DTEXF_POINT, D3DTEXF_LINEAR, 0x3C},
                                           MinifyCase{"PointWhenMinified", D3DTEXF_LINEAR, D3DTEXF_POINT, 0x50}),
                         [](const auto& info) { return std::string(info.param.name); });

// The address modes of v hold as those of u, BORDER above the texture included.
TEST_F(ShadingTest, AddressModesApplyAlongV) {
    auto texture = MakeTexture(1, 4, {0xFF000000, 0xFF000028, 0xFF000050, 0xFF0000C8});
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
    DrawPoint(10, 10, 0.5f, 1.3f);
    SetStage(0, D3DTSS_ADDRESSV, D3DTADDRESS_BORDER);
    SetStage(0, D3DTSS_BORDERCOLOR, BorderColour);
    DrawPoint(11, 10, 0.5f, -0.1f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x50u);
    EXPECT_EQ(presenter_.Pixel(11, 10), BorderColour);
}

struct MipCase {
    const char* name;
    DWORD mipFilter;
    // Level-0 texels per pixel along x and y.
    float alongU;
    float alongV;
    float bias;
    DWORD maxMipLevel;
    std::uint32_t expected;
};

class MipTest : public ShadingTest, public ::testing::WithParamInterface<MipCase> {};

// An 8 x 8 texture whose four levels are blue 0x10, 0x20, 0x40 and 0x80, on an 8 x 8
// square: with k texels a pixel the level of detail is log2(k) plus the bias.
TEST_P(MipTest, PicksLevelsByTheTexelFootprint) {
    const MipCase& c = GetParam();
    auto texture = MakeLevelledTexture(8, {0x10, 0x20, 0x40, 0x80});
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    SetStage(0, D3DTSS_MIPFILTER, c.mipFilter);
    SetStage(0, D3DTSS_MIPMAPLODBIAS, std::bit_cast<DWORD>(c.bias));
    SetStage(0, D3DTSS_MAXMIPLEVEL, c.maxMipLevel);
    const float u = c.alongU;
    const float v = c.alongV;
    const ScreenVertex strip[4] = {
        {0, 0, 0, 1, 0, 0, 0, 0}, {8, 0, 0, 1, 0, 0, u, 0}, {0, 8, 0, 1, 0, 0, 0, v}, {8, 8, 0, 1, 0, 0, u, v}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(4, 4), c.expected);
}

// 2^1.25 texels a pixel: a level of detail of 1.25, a quarter of the way from level 1 to 2.
constexpr float QuarterPastOne = 2.3784142f;

INSTANTIATE_TEST_SUITE_P(
    Table, MipTest,
    ::testing::Values(MipCase{"NoneStaysOnLevelZero", D3DTEXF_NONE, 4, 4, 0, 0, 0x10},
                      MipCase{"PointOneTexelAPixelIsLevelZero", D3DTEXF_POINT, 1, 1, 0, 0, 0x10},
                      MipCase{"PointTwoTexelsIsLevelOne", D3DTEXF_POINT, 2, 2, 0, 0, 0x20},
                      MipCase{"PointFourTexelsIsLevelTwo", D3DTEXF_POINT, 4, 4, 0, 0, 0x40},
                      MipCase{"PointTakesTheLongerStep", D3DTEXF_POINT, 4, 1, 0, 0, 0x40},
                      MipCase{"PointRoundsDown", D3DTEXF_POINT, QuarterPastOne, QuarterPastOne, 0, 0, 0x20},
                      MipCase{"PointRoundsUpWithBias", D3DTEXF_POINT, QuarterPastOne, QuarterPastOne, 0.5f, 0, 0x40},
                      MipCase{"PointStopsAtTheLastLevel", D3DTEXF_POINT, 64, 64, 0, 0, 0x80},
                      MipCase{"NegativeBiasMagnifies", D3DTEXF_POINT, 2, 2, -1.5f, 0, 0x10},
                      MipCase{"MaxMipLevelLimitsDetail", D3DTEXF_POINT, 2, 2, 0, 2, 0x40},
                      MipCase{"MaxMipLevelWhenMagnified", D3DTEXF_POINT, 0.5f, 0.5f, 0, 2, 0x40},
                      MipCase{"MaxMipLevelPastTheLast", D3DTEXF_POINT, 1, 1, 0, 10, 0x80},
                      MipCase{"LinearOnALevel", D3DTEXF_LINEAR, 2, 2, 0, 0, 0x20},
                      // round((64 * 0x40 + 191 * 0x20) / 255) with weight round(0.25 * 255)
                      MipCase{"LinearBlendsTwoLevels", D3DTEXF_LINEAR, QuarterPastOne, QuarterPastOne, 0, 0, 0x28},
                      MipCase{"LinearWithBias", D3DTEXF_LINEAR, QuarterPastOne, QuarterPastOne, 0.5f, 0, 0x38},
                      MipCase{"LinearPastTheLastLevel", D3DTEXF_LINEAR, 64, 64, 0, 0, 0x80}),
    [](const auto& info) { return std::string(info.param.name); });

// A perspective strip, its right edge sixteen times as far: each pixel's own footprint
// picks its level, so the far pixels sample coarser levels than the near ones (the
// primitive's centre alone would give level 0 throughout).
TEST_F(ShadingTest, PerspectiveMipmappingFollowsEachPixelsFootprint) {
    const std::vector<std::uint32_t> levelBlue = {0x10, 0x20, 0x40, 0x80, 0xC0};
    auto texture = MakeLevelledTexture(16, levelBlue);
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // Along x a pixel at t = x / 64 steps (1/64)(1/16) / (1 - 15t/16)^2 in u, 0.69 texels
    // at x = 58, 1.07 at 60, 1.85 at 62 and 2.63 at 63; along y always half a texel.
    const float far = 1.0f / 16.0f;
    const ScreenVertex strip[4] = {{0, 0, 0, 1, 0, 0, 0, 0},
                                   {64, 0, 0, far, 0, 0, 1, 0},
                                   {0, 8, 0, 1, 0, 0, 0, 0.25f},
                                   {64, 8, 0, far, 0, 0, 1, 0.25f}};
    SetStage(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_SCREENVERTEX), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    for (int x : {10, 58, 60}) EXPECT_EQ(presenter_.Pixel(x, 4), levelBlue[0]) << x;
    for (int x : {62, 63}) EXPECT_EQ(presenter_.Pixel(x, 4), levelBlue[1]) << x;
    // LINEAR blends towards the next level as the footprint grows.
    SetStage(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_SCREENVERTEX), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(presenter_.Pixel(58, 4), levelBlue[0]);
    const std::uint32_t nearer = presenter_.Pixel(62, 4);
    const std::uint32_t farther = presenter_.Pixel(63, 4);
    EXPECT_GT(nearer, levelBlue[0]);
    EXPECT_LT(nearer, levelBlue[1]);
    EXPECT_GT(farther, levelBlue[1]);
    EXPECT_LT(farther, levelBlue[2]);
}

TEST_F(ShadingTest, WrapsTexturesOfAnySize) {
    // Three texels: at u = 0 texel 2 and texel 0 blend; at u = -1/6 texel 2 is hit.
    auto texture = MakeTexture(3, 1, {0xFF000010, 0xFF000020, 0xFF000090});
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    DrawPoint(10, 10, 0.0f, 0.5f);
    SetStage(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    DrawPoint(11, 10, -1.0f / 6.0f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x50u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x90u);
}

TEST_F(ShadingTest, TexturesWithoutAlphaReadOpaque) {
    auto texture = MakeTexture(1, 1, {0x00102030}, D3DFMT_X8R8G8B8);
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    DrawPoint(10, 10, 0.5f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFFFFFFu);
}

}  // namespace
