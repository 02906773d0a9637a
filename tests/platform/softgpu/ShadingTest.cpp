// What colour a covered pixel gets: texel filtering and addressing, the stage
// operations and their arguments, the cascade's end, interpolation, blending and the
// demonstration's two-stage frame.
#include <bit>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/softgpu/KernelSet.h"
#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

constexpr std::uint32_t TextureTexel = 0x9900FF00;
constexpr std::uint32_t Factor = 0xDD333333;

class ShadingTest : public SoftDeviceTest {
protected:
    // Shows the texture's texel for (u, v) directly.
    void ShowTexture(IDirect3DTexture8* texture) {
        ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
        SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }

    // A square texture with the full chain of levels, level n all of blue levelBlue[n].
    CountedRef<IDirect3DTexture8> MakeLevelledTexture(UINT side, const std::vector<std::uint32_t>& levelBlue) {
        CountedRef<IDirect3DTexture8> texture;
        EXPECT_EQ(device_->CreateTexture(side, side, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()),
                  D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), levelBlue.size());
        for (UINT level = 0; level < levelBlue.size(); ++level) {
            const UINT levelSide = side >> level;
            WriteTexels(texture.Get(), level, levelSide, levelSide,
                        std::vector<std::uint32_t>(std::size_t(levelSide) * levelSide, 0xFF000000u | levelBlue[level]));
        }
        return texture;
    }
};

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

TEST_F(ShadingTest, EveryKernelSetsBilinearBlendAgreesWithThePortableOne) {
    for (KernelSetId id : EveryKernelSet) {
        const KernelSet* kernels = FindKernelSet(id);
        if (kernels == nullptr) continue;
        std::uint32_t state = 12345;
        const auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return state;
        };
        for (int i = 0; i < 20000; ++i) {
            const std::uint32_t t[4] = {next(), next(), next(), next()};
            const std::uint32_t a = next() % (TexelFractionOne + 1);
            const std::uint32_t b = next() % (TexelFractionOne + 1);
            ASSERT_EQ(kernels->blendBilinear(t[0], t[1], t[2], t[3], a, b),
                      BlendBilinearPortable(t[0], t[1], t[2], t[3], a, b))
                << KernelSetName(id);
        }
    }
    // Halfway both ways the four texels average, the half rounding up.
    EXPECT_EQ(BlendBilinearPortable(0x01020304, 0x02030405, 0x00000000, 0x00000001, 64, 64), 0x01010203u);
}

std::vector<std::uint32_t> NoiseTexels(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint32_t> texels(count);
    for (auto& texel : texels) {
        seed = seed * 1664525u + 1013904223u;
        texel = seed;
    }
    return texels;
}

// Every kernel of every set the machine runs against the portable form in the table.
TEST_F(ShadingTest, EveryKernelSetsOperationsMatchTheirPortableForms) {
    const auto a = NoiseTexels(61, 1);
    const auto b = NoiseTexels(61, 2);
    for (KernelSetId id : EveryKernelSet) {
        const KernelSet* kernels = FindKernelSet(id);
        if (kernels == nullptr) continue;
        // Lengths around the four- and eight-pixel blocks, so that every tail is taken.
        for (int count : {1, 3, 4, 7, 8, 9, 17, 61}) {
            for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op) {
                const TextureOperation* operation = FindTextureOperation(op);
                if (operation == nullptr || operation->portable == nullptr) continue;
                std::vector<std::uint32_t> fast(count);
                std::vector<std::uint32_t> portable(count);
                kernels->Combine (*operation)(a.data(), b.data(), fast.data(), count);
                operation->portable(a.data(), b.data(), portable.data(), count);
                ASSERT_EQ(fast, portable) << KernelSetName(id) << ", op " << op << ", " << count << " pixels";
            }
            const TextureOperation& dot = *FindTextureOperation(D3DTOP_DOTPRODUCT3);
            for (std::uint32_t colour : {0xDD333333u, 0x008080FFu, 0xFFFFFFFFu, 0u, b[5]}) {
                std::vector<std::uint32_t> fast(count);
                std::vector<std::uint32_t> portable(count);
                kernels->DotWithColour(dot)(a.data(), colour, fast.data(), count);
                dot.withColourPortable(a.data(), colour, portable.data(), count);
                ASSERT_EQ(fast, portable) << KernelSetName(id) << ", colour " << colour << ", " << count << " pixels";
                dot.portable(a.data(), std::vector<std::uint32_t>(count, colour).data(), portable.data(), count);
                ASSERT_EQ(fast, portable) << KernelSetName(id) << ", colour " << colour << ", " << count << " pixels";
            }
            std::vector<std::uint32_t> merged(b.begin(), b.begin() + count);
            std::vector<std::uint32_t> portable(merged);
            kernels->mergeAlpha(a.data(), merged.data(), count);
            MergeAlphaPortable(a.data(), portable.data(), count);
            ASSERT_EQ(merged, portable) << KernelSetName(id) << ", " << count << " pixels";
        }
    }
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

struct OperationCase {
    const char* name;
    DWORD op;
    DWORD arg1;
    DWORD arg2;
    std::uint32_t expected;
};

class OperationTest : public ShadingTest, public ::testing::WithParamInterface<OperationCase> {};

// The texture 0x9900FF00 against the factor 0xDD333333 on a 1 x 1 texture; the point's
// diffuse colour is 0x80102030 and its specular 0x00405060.
TEST_P(OperationTest, ComputesTheStageResult) {
    const OperationCase& c = GetParam();
    auto texture = MakeTexture(1, 1, {TextureTexel});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, Factor), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, c.op);
    SetStage(0, D3DTSS_COLORARG1, c.arg1);
    SetStage(0, D3DTSS_COLORARG2, c.arg2);
    const ScreenVertex point{10, 10, 0, 1, 0x80102030, 0x00405060, 0.5f, 0.5f};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OperationTest,
    ::testing::Values(
        OperationCase{"DotProduct3", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x999999},
        OperationCase{"SelectArg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00FF00},
        OperationCase{"SelectArg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x333333},
        OperationCase{"Modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x003300},
        OperationCase{"Modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x006600},
        OperationCase{"Modulate4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00CC00},
        OperationCase{"Add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x33FF33},
        OperationCase{"AddSigned", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00B300},
        OperationCase{"Subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x00CC00},
        OperationCase{"Disable", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x102030},
        OperationCase{"Complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_TFACTOR, 0xFF00FF},
        OperationCase{"AlphaReplicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_TFACTOR,
                      0x999999},
        OperationCase{"ComplementedAlpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT,
                      D3DTA_TFACTOR, 0x666666},
        OperationCase{"Diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x102030},
        OperationCase{"CurrentIsDiffuseInStageZero", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, 0x102030},
        OperationCase{"Specular", D3DTOP_SELECTARG1, D3DTA_SPECULAR, D3DTA_TFACTOR, 0x405060},
        OperationCase{"ModulateDiffuse", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x03060A}),
    [](const auto& info) { return std::string(info.param.name); });

// The three-argument and alpha-weighted operations, each run as stage 1's colour
// operation and again as its alpha operation (shown in every channel by stage 2).
// Stage 0 passes the specular colour on, so CURRENT differs from DIFFUSE; the four
// sources differ in every channel, so a swapped argument or a wrong alpha shows.
constexpr std::uint32_t StageTexel = 0x99305CA0;
constexpr std::uint32_t StageFactor = 0x40C05020;
constexpr std::uint32_t StageDiffuse = 0xCC60A010;
constexpr std::uint32_t StageSpecular = 0x5A204080;
constexpr std::uint32_t ColourOnly = 0xFFFFFFFF;

struct StageOperationCase {
    const char* name;
    DWORD op;
    DWORD arg0;
    DWORD arg1;
    DWORD arg2;
    std::uint32_t colour;
    // The alpha result, or ColourOnly for an operation that exists for colours only.
    std::uint32_t alpha;
};

class StageOperationTest : public ShadingTest, public ::testing::WithParamInterface<StageOperationCase> {
protected:
    void SetUpStages(DWORD colourOp, DWORD alphaOp) {
        const StageOperationCase& c = GetParam();
        texture_ = MakeTexture(1, 1, {StageTexel});
        ASSERT_EQ(device_->SetTexture(1, texture_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, StageFactor), D3D_OK);
        SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        SetStage(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
        SetStage(0, D3DTSS_ALPHAARG1, D3DTA_SPECULAR);
        SetStage(1, D3DTSS_COLOROP, colourOp);
        SetStage(1, D3DTSS_ALPHAOP, alphaOp);
        for (auto [arg0, arg1, arg2] : {std::tuple{D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2},
                                        std::tuple{D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2}}) {
            SetStage(1, arg0, c.arg0);
            SetStage(1, arg1, c.arg1);
            SetStage(1, arg2, c.arg2);
        }
    }
    // Stage 1 reads texture-coordinate set 1, which the vertex lacks: (0, 0).
    std::uint32_t DrawnPixel() {
        const ScreenVertex point{10, 10, 0, 1, StageDiffuse, StageSpecular, 0.5f, 0.5f};
        EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_SCREENVERTEX), D3D_OK);
        return PresentedPixel(10, 10);
    }

    CountedRef<IDirect3DTexture8> texture_;
};

TEST_P(StageOperationTest, AsColourOperation) {
    SetUpStages(GetParam().op, D3DTOP_SELECTARG1);
    EXPECT_EQ(DrawnPixel(), GetParam().colour);
}

TEST_P(StageOperationTest, AsAlphaOperation) {
    const StageOperationCase& c = GetParam();
    if (c.alpha == ColourOnly) {
        EXPECT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAOP, c.op), D3DERR_INVALIDCALL);
        return;
    }
    SetUpStages(D3DTOP_SELECTARG1, c.op);
    SetStage(2, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(2, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    EXPECT_EQ(DrawnPixel(), c.alpha * 0x010101u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StageOperationTest,
    ::testing::Values(
        // 2 (arg1 + arg2 - 0.5)
        StageOperationCase{"AddSigned2x", D3DTOP_ADDSIGNED2X, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xE15981,
                           0xB3},
        // arg1 + arg2 - arg1 * arg2
        StageOperationCase{"AddSmooth", D3DTOP_ADDSMOOTH, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xCC8FAC, 0xB3},
        // arg1 * a + arg2 * (1 - a), a the diffuse, texture, factor or current alpha
        StageOperationCase{"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR,
                           0x4D5A86, 0x87},
        StageOperationCase{"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
                           0x868016, 0x94},
        StageOperationCase{"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR,
                           0x9C5340, 0x56},
        StageOperationCase{"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR,
                           0x8D544D, 0x5F},
        // arg1 + arg2 * (1 - texture alpha)
        StageOperationCase{"BlendTextureAlphaPremultiplied", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                           D3DTA_TFACTOR, 0xADC01D, 0xE6},
        // arg1.rgb + arg1.a * arg2.rgb
        StageOperationCase{"ModulateAlphaAddColour", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_DIFFUSE, D3DTA_TEXTURE,
                           D3DTA_TFACTOR, 0xA38CB3, ColourOnly},
        // arg1.rgb * arg2.rgb + arg1.a
        StageOperationCase{"ModulateColourAddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE,
                           D3DTA_TFACTOR, 0xBDB6AD, ColourOnly},
        // (1 - arg1.a) * arg2.rgb + arg1.rgb
        StageOperationCase{"ModulateInverseAlphaAddColour", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_DIFFUSE,
                           D3DTA_TEXTURE, D3DTA_TFACTOR, 0x7D7CAD, ColourOnly},
        // (1 - arg1.rgb) * arg2.rgb + arg1.a
        StageOperationCase{"ModulateInverseColourAddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_DIFFUSE,
                           D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFFCCA5, ColourOnly},
        // arg0 + arg1 * arg2
        StageOperationCase{"MultiplyAdd", D3DTOP_MULTIPLYADD, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x84BD24,
                           0xF2},
        // arg0 * arg1 + (1 - arg0) * arg2
        StageOperationCase{"Lerp", D3DTOP_LERP, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x8A5828, 0x87},
        // With nothing after it, the stage passes its first argument on.
        StageOperationCase{"Premodulate", D3DTOP_PREMODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x305CA0,
                           0x99}),
    [](const auto& info) { return std::string(info.param.name); });

// PREMODULATE multiplies the next stage's texture by the stage's result before that
// stage reads it; a next stage that reads no texture sees the result alone.
TEST_F(ShadingTest, PremodulateMultipliesTheNextStagesTexture) {
    auto first = MakeTexture(1, 1, {0x80FF8040});
    auto second = MakeTexture(1, 1, {0xFF406080});
    ASSERT_EQ(device_->SetTexture(0, first.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, second.Get()), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_TEXCOORDINDEX, 0);
    DrawPoint(10, 10, 0.5f, 0.5f);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    DrawPoint(11, 10, 0.5f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x403020u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0xFF8040u);
}

// RESULTARG TEMP sends a stage's result to the temporary register, which starts at
// zero, and leaves CURRENT as the stage before made it; the frame shows CURRENT.
TEST_F(ShadingTest, TheTemporaryRegisterKeepsAResultAside) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x00302010), D3D_OK);
    const auto select = [this](DWORD stage, DWORD op, DWORD arg1, DWORD arg2, DWORD result) {
        SetStage(stage, D3DTSS_COLOROP, op);
        SetStage(stage, D3DTSS_COLORARG1, arg1);
        SetStage(stage, D3DTSS_COLORARG2, arg2);
        SetStage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        SetStage(stage, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        SetStage(stage, D3DTSS_RESULTARG, result);
    };
    // The register reads zero before a stage writes it.
    select(0, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TEMP, D3DTA_CURRENT);
    DrawPoint(10, 10, 0, 0, 0xFF010203);
    // factor -> TEMP, diffuse -> CURRENT, then CURRENT + TEMP.
    select(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_TEMP);
    select(1, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_CURRENT);
    select(2, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEMP, D3DTA_CURRENT);
    DrawPoint(11, 10, 0, 0, 0xFF010203);
    // A last stage that writes TEMP leaves the frame with the CURRENT before it.
    select(2, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_TEMP);
    DrawPoint(12, 10, 0, 0, 0xFF010203);
    EXPECT_EQ(PresentedPixel(10, 10), 0x010203u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x312213u);
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x010203u);
}

struct AlphaCase {
    const char* name;
    DWORD colourOp;
    DWORD alphaOp;
    std::uint32_t shownAlpha;
};

class StageAlphaTest : public ShadingTest, public ::testing::WithParamInterface<AlphaCase> {};

// Stage 1 shows stage 0's alpha in every channel.
TEST_P(StageAlphaTest, DotProductOverridesTheAlphaOperation) {
    const AlphaCase& c = GetParam();
    auto texture = MakeTexture(1, 1, {TextureTexel});
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, Factor), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, c.colourOp);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SetStage(0, D3DTSS_ALPHAOP, c.alphaOp);
    SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    SetStage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    DrawPoint(10, 10, 0.5f, 0.5f, 0x44FFFFFF);
    EXPECT_EQ(PresentedPixel(10, 10), c.shownAlpha * 0x010101u);
}

INSTANTIATE_TEST_SUITE_P(Table, StageAlphaTest,
                         ::testing::Values(AlphaCase{"DotProduct3", D3DTOP_DOTPRODUCT3, D3DTOP_SELECTARG1, 0x99},
                                           AlphaCase{"SelectArg1", D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, 0xDD},
                                           AlphaCase{"SelectArg2", D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, 0x44},
                                           AlphaCase{"Disabled", D3DTOP_SELECTARG1, D3DTOP_DISABLE, 0x44},
                                           AlphaCase{"Modulate", D3DTOP_SELECTARG1, D3DTOP_MODULATE, 0x3B}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadingTest, StageReadingAnUnboundTextureEndsTheCascade) {
    // The frame's point: stage 0 still asks for the dot product of a texture, none is bound.
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, Factor), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetStage(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    DrawPoint(10, 10, 0, 0);
    // A later stage without a texture ends it after stage 0. Stage 0's alpha
    // operation reads a texture too unless it is told otherwise.
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    DrawPoint(11, 10, 0, 0);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFFFFFFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x333333u);
}

// A vertex with a position only: its diffuse and specular colours are missing.
struct BareVertex {
    float x, y, z, rhw;
};

// Without a texture, arguments that only the alpha operation reads (stage 0's default
// ALPHAARG1 is TEXTURE) read the diffuse colour and the cascade goes on.
TEST_F(ShadingTest, AnUnboundTextureNamedOnlyByAlphaArgumentsReadsDiffuse) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    DrawPoint(10, 10, 0, 0, 0xFFFF0000);
    // Stage 1 shows stage 0's alpha: the diffuse alpha 0x44 that stands in for the texture.
    SetStage(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    DrawPoint(11, 10, 0, 0, 0x44FF0000);
    // Missing colours read white, so DIFFUSE + SPECULAR is white; a quarter of it is 0x404040.
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40404040), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_ADD);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_SPECULAR);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetStage(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    const BareVertex bare{12, 10, 0, 1};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &bare, D3DFVF_XYZRHW), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0x0000FFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x444444u);
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x404040u);
}

// D3DTA_SPECULAR reads white on a vertex without a specular colour, while SPECULARENABLE
// adds nothing for it.
TEST_F(ShadingTest, AMissingSpecularReadsWhiteButAddsNothing) {
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
    const ColourVertex point{10, 10, 0, 1, 0xFF102030};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_COLOURVERTEX), D3D_OK);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), D3D_OK);
    const ColourVertex added{11, 10, 0, 1, 0xFF102030};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &added, FVF_COLOURVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFFFFFFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x102030u);
}

TEST_F(ShadingTest, TexturesWithoutAlphaReadOpaque) {
    auto texture = MakeTexture(1, 1, {0x00102030}, D3DFMT_X8R8G8B8);
    ShowTexture(texture.Get());
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    DrawPoint(10, 10, 0.5f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFFFFFFu);
}

TEST_F(ShadingTest, GouraudInterpolatesAndFlatTakesTheFirstVertex) {
    // Blue rises from 0 at x = 0 to 255 at x = 255, so pixel x shows blue x.
    const ColourVertex strip[4] = {
        {0, 0, 0, 1, 0x000000}, {255, 0, 0, 1, 0x0000FF}, {0, 10, 0, 1, 0x000000}, {255, 10, 0, 1, 0x0000FF}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_COLOURVERTEX), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
    const ColourVertex triangle[3] = {{0, 20, 0, 1, 0x123456}, {255, 20, 0, 1, 0x0000FF}, {0, 40, 0, 1, 0x00FF00}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, 1, triangle, FVF_COLOURVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(0, 5), 0x000000u);
    EXPECT_EQ(presenter_.Pixel(100, 5), 0x000064u);
    EXPECT_EQ(presenter_.Pixel(254, 5), 0x0000FEu);
    EXPECT_EQ(presenter_.Pixel(1, 21), 0x123456u);
    EXPECT_EQ(presenter_.Pixel(100, 25), 0x123456u);
}

// Flat shading takes a strip triangle's vertex k, its first in either winding, and a
// fan triangle's vertex k + 1, never the centre.
TEST_F(ShadingTest, FlatTakesAStripTrianglesVertexKAndAFanTrianglesSecond) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    const ColourVertex strip[4] = {
        {0, 0, 0, 1, 0x000011}, {100, 0, 0, 1, 0x000022}, {0, 100, 0, 1, 0x000033}, {100, 100, 0, 1, 0x000044}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_COLOURVERTEX), D3D_OK);
    const ColourVertex fan[4] = {
        {300, 200, 0, 1, 0x110000}, {200, 100, 0, 1, 0x220000}, {400, 100, 0, 1, 0x330000}, {400, 300, 0, 1, 0x440000}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLEFAN, 2, fan, FVF_COLOURVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0x000011u);
    EXPECT_EQ(presenter_.Pixel(90, 90), 0x000022u);
    EXPECT_EQ(presenter_.Pixel(300, 133), 0x220000u);
    EXPECT_EQ(presenter_.Pixel(366, 200), 0x330000u);
}

TEST_F(ShadingTest, TextureCoordinatesArePerspectiveCorrect) {
    // Ten texels with blue 0, 10, ..., 90; the right edge is four times as far away.
    std::vector<std::uint32_t> texels;
    for (std::uint32_t i = 0; i < 10; ++i) texels.push_back(0xFF000000 | (i * 10));
    auto texture = MakeTexture(10, 1, texels);
    ShowTexture(texture.Get());
    const ScreenVertex strip[4] = {{0, 0, 0, 1.0f, 0, 0, 0, 0.5f},
                                   {100, 0, 0, 0.25f, 0, 0, 1, 0.5f},
                                   {0, 10, 0, 1.0f, 0, 0, 0, 0.5f},
                                   {100, 10, 0, 0.25f, 0, 0, 1, 0.5f}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_SCREENVERTEX), D3D_OK);
    // At x = 40, u = (0.4 * 0.25) / (0.6 + 0.4 * 0.25) = 1/7: texel 1 (affine would give 4).
    EXPECT_EQ(PresentedPixel(40, 5), 10u);
    // At x = 70, u = 0.175 / (0.175 + 0.3): texel 3.
    EXPECT_EQ(presenter_.Pixel(70, 5), 30u);
}

struct BlendCase {
    const char* name;
    DWORD source;
    DWORD destination;
    std::uint32_t expected;
};

class BlendTest : public ShadingTest, public ::testing::WithParamInterface<BlendCase> {};

// A diffuse 0x80FF0000 point over a target cleared to 0x000000FF.
TEST_P(BlendTest, BlendsWithTheTarget) {
    const BlendCase& c = GetParam();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, c.source), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, c.destination), D3D_OK);
    DrawPoint(10, 10, 0, 0, 0x80FF0000);
    EXPECT_EQ(PresentedPixel(10, 10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlendTest,
    ::testing::Values(BlendCase{"OneZero", D3DBLEND_ONE, D3DBLEND_ZERO, 0xFF0000},
                      BlendCase{"OneOne", D3DBLEND_ONE, D3DBLEND_ONE, 0xFF00FF},
                      BlendCase{"SourceAlpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80007F},
                      BlendCase{"SourceColourDestinationColour", D3DBLEND_SRCCOLOR, D3DBLEND_DESTCOLOR, 0xFF00FF},
                      BlendCase{"DestinationAlphaIsOne", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, 0xFF0000},
                      BlendCase{"ZeroInverseSource", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0x0000FF}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlphaTestCase {
    const char* name;
    DWORD function;
    // Whether alphas 0x7F, 0x80 and 0x81 pass against the reference 0x80.
    bool passes[3];
};

class AlphaTestTest : public ShadingTest, public ::testing::WithParamInterface<AlphaTestCase> {};

// Pixels whose alpha fails the test leave the target as it was (blue).
TEST_P(AlphaTestTest, WritesOnlyPixelsWhoseAlphaPasses) {
    const AlphaTestCase& c = GetParam();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, c.function), D3D_OK);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const std::uint32_t alphas[3] = {0x7F, 0x80, 0x81};
    for (int i = 0; i < 3; ++i) DrawPoint(10.0f + i, 10, 0, 0, alphas[i] << 24 | 0x00FF00);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(presenter_.Pixel(10 + i, 10), c.passes[i] ? 0x00FF00u : 0x0000FFu) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, AlphaTestTest,
                         ::testing::Values(AlphaTestCase{"Never", D3DCMP_NEVER, {false, false, false}},
                                           AlphaTestCase{"Less", D3DCMP_LESS, {true, false, false}},
                                           AlphaTestCase{"Equal", D3DCMP_EQUAL, {false, true, false}},
                                           AlphaTestCase{"LessEqual", D3DCMP_LESSEQUAL, {true, true, false}},
                                           AlphaTestCase{"Greater", D3DCMP_GREATER, {false, false, true}},
                                           AlphaTestCase{"NotEqual", D3DCMP_NOTEQUAL, {true, false, true}},
                                           AlphaTestCase{"GreaterEqual", D3DCMP_GREATEREQUAL, {false, true, true}},
                                           AlphaTestCase{"Always", D3DCMP_ALWAYS, {true, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test reads the alpha the stages made (here the texture's, though the last stage's
// colour is all the target keeps), before blending, and holds for every stage count.
TEST_F(ShadingTest, AlphaTestReadsTheStagesAlphaBeforeBlending) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0), D3D_OK);
    auto texture = MakeTexture(2, 1, {0x40FF0000, 0xC0FF0000});
    ShowTexture(texture.Get());
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    DrawPoint(10, 10, 0.25f, 0.5f);
    DrawPoint(11, 10, 0.75f, 0.5f);
    // Blending one to one: the passing pixel adds to the target.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    DrawPoint(12, 10, 0.25f, 0.5f);
    DrawPoint(13, 10, 0.75f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x0000FFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0xFF0000u);
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x0000FFu);
    EXPECT_EQ(presenter_.Pixel(13, 10), 0xFF00FFu);
}

TEST_F(ShadingTest, BlendingOffIgnoresTheFactorsTheSetUpChooses) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR), D3D_OK);
    DrawPoint(10, 10, 0, 0, 0x80FF0000);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFF0000u);
}

TEST_F(ShadingTest, SpecularAddsAndWriteMaskKeepsChannels) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), D3D_OK);
    const ScreenVertex point{10, 10, 0, 1, 0x00101010, 0x00F00102, 0, 0};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_SCREENVERTEX), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN), D3D_OK);
    const ScreenVertex masked{11, 10, 0, 1, 0x00FFFFFF, 0, 0, 0};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &masked, FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFF1112u);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x12FF56u);
}

// The demonstration's frame with uniform textures: a flat normal lit head-on gives
// full intensity, so the square shows the colour map; the light's point shows white.
TEST_F(ShadingTest, TwoStageFrameShowsLitColourAndWhitePoint) {
    auto normals = MakeTexture(256, 256, std::vector<std::uint32_t>(256 * 256, 0x808080FF));
    auto colours = MakeTexture(256, 256, std::vector<std::uint32_t>(256 * 256, 0xFF336699));
    const ScreenVertex2 square[4] = {{192, 112, 0, 1, 0x00FFFFFF, 0, 0, 0, 0, 0},
                                     {448, 112, 0, 1, 0x00FFFFFF, 0, 1, 0, 1, 0},
                                     {192, 368, 0, 1, 0x00FFFFFF, 0, 0, 1, 0, 1},
                                     {448, 368, 0, 1, 0x00FFFFFF, 0, 1, 1, 1, 1}};
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(FVF_SCREENVERTEX2), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, normals.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, colours.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x008080FF), D3D_OK);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    SetStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetStage(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenVertex2)), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(FVF_SCREENVERTEX), D3D_OK);
    const ScreenVertex light{100, 50, 0, 1, 0xFFFFFFFF, 0, 0, 0};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &light, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(PresentedPixel(192, 112), 0x336699u);
    EXPECT_EQ(presenter_.Pixel(447, 367), 0x336699u);
    EXPECT_EQ(presenter_.Pixel(320, 240), 0x336699u);
    EXPECT_EQ(presenter_.Pixel(448, 240), 0u);
    EXPECT_EQ(presenter_.Pixel(100, 50), 0xFFFFFFu);
}

}  // namespace
