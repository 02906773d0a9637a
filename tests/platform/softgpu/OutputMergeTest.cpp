// What reaches the target from the cascade's end: the alpha test, blending, the
// specular sum and the write mask.
#include <string>

#include "tests/platform/softgpu/ShadingFixture.h"

namespace {

// Draws single points through the device over a cleared target, then compares the pixels that come
// out with values worked out by hand. Render states choose the blend factors, the alpha
// comparison, the specular sum and the write mask, and each must be set before the draw it is to
// affect. The blend and alpha tests take their cases from tables of structs such as this one,
// whose name field becomes the test's name. Where a test calls PresentedPixel, that call comes
// first and further pixels of the same frame are read straight from presenter_.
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
    // The clear writes alpha 0, yet the DestinationAlphaIsOne row expects the target to count as
    // opaque: D3DBLEND_DESTALPHA comes out as one and its inverse as zero.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, c.source), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, c.destination), D3D_OK);
    DrawPoint(10, 10, 0, 0, 0x80FF0000);
    EXPECT_EQ(PresentedPixel(10, 10), c.expected);
}

// In the SourceAlpha row, alpha 0x80 is 128, so red becomes 255 x 128 / 255 = 128 (0x80) and the
// blue already there 255 x 127 / 255 = 127 (0x7F), which gives 0x80007F. In
// SourceColourDestinationColour both colours are multiplied by themselves, stay full and sum to
// 0xFF00FF.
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
    // A D3DCMP_ value that compares the pixel's alpha, on the left, with the reference:
    // D3DCMP_LESS passes 0x7F against 0x80.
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
    // Stage 0 takes its colour from the diffuse alone, so a pixel that passes is exactly 0x00FF00.
    SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const std::uint32_t alphas[3] = {0x7F, 0x80, 0x81};
    // The shift binds before the OR, so alpha 0x7F gives the colour 0x7F00FF00. The three points
    // go to columns 10, 11 and 12 of one frame.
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
    // Both texels are the same red and differ only in alpha, 0x40 below the reference and 0xC0
    // above it. Across two texels, u 0.25 and 0.75 fall on their centres.
    auto texture = MakeTexture(2, 1, {0x40FF0000, 0xC0FF0000});
    ShowTexture(texture.Get());
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    DrawPoint(10, 10, 0.25f, 0.5f);
    DrawPoint(11, 10, 0.75f, 0.5f);
    // Blending one to one: the passing pixel adds to the target.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    // SRCBLEND is not set here and keeps its default of one.
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    DrawPoint(12, 10, 0.25f, 0.5f);
    DrawPoint(13, 10, 0.75f, 0.5f);
    EXPECT_EQ(PresentedPixel(10, 10), 0x0000FFu);
    EXPECT_EQ(presenter_.Pixel(11, 10), 0xFF0000u);
    // Had the failing pixel been blended, it would show 0xFF00FF like its neighbour.
    EXPECT_EQ(presenter_.Pixel(12, 10), 0x0000FFu);
    EXPECT_EQ(presenter_.Pixel(13, 10), 0xFF00FFu);
}

// With blending on, these two factors would give 0xFF00FF, as the table above shows. Here
// ALPHABLENDENABLE is left alone, so the source replaces the target.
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
    // Diffuse plus specular, channel by channel: red 0x10 + 0xF0 = 0x100 is held at 0xFF, green is
    // 0x10 + 0x01 = 0x11 and blue 0x10 + 0x02 = 0x12.
    const ScreenVertex point{10, 10, 0, 1, 0x00101010, 0x00F00102, 0, 0};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &point, FVF_SCREENVERTEX), D3D_OK);
    // Set after the first draw, which has to write all its channels; the mask applies to the
    // second point alone.
    ASSERT_EQ(device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN), D3D_OK);
    const ScreenVertex masked{11, 10, 0, 1, 0x00FFFFFF, 0, 0, 0};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 1, &masked, FVF_SCREENVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFF1112u);
    // White drawn through the green mask changes 0x34 to 0xFF and leaves the cleared red 0x12 and
    // blue 0x56.
    EXPECT_EQ(presenter_.Pixel(11, 10), 0x12FF56u);
}

}  // namespace
