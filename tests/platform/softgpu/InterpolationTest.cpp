// How a primitive's vertex values reach its pixels: Gouraud and flat colours and
// perspective-correct texture coordinates.
#include <cstdint>
#include <vector>

#include "tests/platform/softgpu/ShadingFixture.h"

namespace {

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

}  // namespace
