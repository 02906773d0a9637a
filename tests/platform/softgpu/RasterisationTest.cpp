// Which pixels a primitive covers: pixel centres on whole coordinates, the top-left
// rule, strip winding and culling, points and their sizes, and safety at the target's
// edges.
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/platform/softgpu/SoftDeviceFixture.h"

namespace {

constexpr std::uint32_t White = 0x00FFFFFF;

class RasterisationTest : public SoftDeviceTest {
protected:
    // The square of the demonstration as a two-triangle strip: top-left, top-right,
    // bottom-left, bottom-right.
    void DrawSquare(float left, float top, float right, float bottom, std::uint32_t colour = 0xFFFFFFFF) {
        const ColourVertex strip[4] = {{left, top, 0, 1, colour},
                                       {right, top, 0, 1, colour},
                                       {left, bottom, 0, 1, colour},
                                       {right, bottom, 0, 1, colour}};
        EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, strip, FVF_COLOURVERTEX), D3D_OK);
    }

    void Present() { ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); }
};

TEST_F(RasterisationTest, SquareCoversExactlyItsPixels) {
    DrawSquare(192, 112, 448, 368);
    Present();
    for (UINT y = 100; y < 380; ++y) {
        for (UINT x = 180; x < 460; ++x) {
            const bool inside = x >= 192 && x <= 447 && y >= 112 && y <= 367;
            ASSERT_EQ(presenter_.Pixel(x, y), inside ? White : 0u) << x << "," << y;
        }
    }
}

TEST_F(RasterisationTest, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    // Adding blend: a pixel covered twice would show twice the colour.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    const std::uint32_t c = 0x00404040;
    // A quadrilateral with fractional corners, split along a slanted diagonal, and a
    // fan of three triangles around a centre on pixel centres.
    const ColourVertex quad[6] = {{10.3f, 5.7f, 0, 1, c},   {90.5f, 12.25f, 0, 1, c}, {20.0f, 70.5f, 0, 1, c},
                                  {90.5f, 12.25f, 0, 1, c}, {95.1f, 80.9f, 0, 1, c},  {20.0f, 70.5f, 0, 1, c}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, 2, quad, FVF_COLOURVERTEX), D3D_OK);
    const ColourVertex fan[5] = {
        {300, 300, 0, 1, c}, {250, 250, 0, 1, c}, {360.5f, 240, 0, 1, c}, {350, 360, 0, 1, c}, {240, 350.5f, 0, 1, c}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLEFAN, 3, fan, FVF_COLOURVERTEX), D3D_OK);
    Present();
    bool coveredSomething = false;
    for (UINT y = 0; y < 480; ++y) {
        for (UINT x = 0; x < 640; ++x) {
            const std::uint32_t pixel = presenter_.Pixel(x, y);
            ASSERT_TRUE(pixel == 0 || pixel == c) << x << "," << y;
            coveredSomething = coveredSomething || pixel == c;
        }
    }
    EXPECT_TRUE(coveredSomething);
    // The shared diagonal of the quadrilateral and the fan's inner edges leave no gap.
    EXPECT_EQ(presenter_.Pixel(55, 40), c);
    EXPECT_EQ(presenter_.Pixel(300, 300), c);
    EXPECT_EQ(presenter_.Pixel(301, 330), c);
}

struct CullCase {
    DWORD cullMode;
    bool clockwise;
    bool drawn;
};

class CullTest : public RasterisationTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(CullTest, CullsByWindingOnScreen) {
    const CullCase& c = GetParam();
    if (c.cullMode != 0) {
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, c.cullMode), D3D_OK);
    }
    // Clockwise on screen, with y growing downward: top-left, top-right, bottom-left.
    ColourVertex triangle[3] = {
        {100, 100, 0, 1, 0xFFFFFFFF}, {200, 100, 0, 1, 0xFFFFFFFF}, {100, 200, 0, 1, 0xFFFFFFFF}};
    if (!c.clockwise) std::swap(triangle[1], triangle[2]);
    EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, 1, triangle, FVF_COLOURVERTEX), D3D_OK);
    EXPECT_EQ(PresentedPixel(120, 120), c.drawn ? White : 0u);
}

// "CullClockwiseOfCounterClockwise": the cull mode, then the triangle's winding.
std::string CullCaseName(const ::testing::TestParamInfo<CullCase>& info) {
    const char* mode = "DefaultCulling";
    if (info.param.cullMode == D3DCULL_NONE) mode = "CullNone";
    if (info.param.cullMode == D3DCULL_CW) mode = "CullClockwise";
    if (info.param.cullMode == D3DCULL_CCW) mode = "CullCounterClockwise";
    return std::string(mode) + (info.param.clockwise ? "OfClockwise" : "OfCounterClockwise");
}

// Cull mode 0 keeps the device's default, counter-clockwise culling.
INSTANTIATE_TEST_SUITE_P(Modes, CullTest,
                         ::testing::Values(CullCase{0, true, true}, CullCase{0, false, false},
                                           CullCase{D3DCULL_CCW, false, false}, CullCase{D3DCULL_CW, true, false},
                                           CullCase{D3DCULL_CW, false, true}, CullCase{D3DCULL_NONE, true, true},
                                           CullCase{D3DCULL_NONE, false, true}),
                         CullCaseName);

TEST_F(RasterisationTest, StripKeepsTheWindingOfItsFirstTriangle) {
    // Four triangles of a zig-zag strip, all clockwise after the odd ones' swap: with
    // the default culling every one is drawn.
    const ColourVertex strip[6] = {{0, 0, 0, 1, 0xFFFFFFFF},   {40, 0, 0, 1, 0xFFFFFFFF}, {0, 40, 0, 1, 0xFFFFFFFF},
                                   {40, 40, 0, 1, 0xFFFFFFFF}, {0, 80, 0, 1, 0xFFFFFFFF}, {40, 80, 0, 1, 0xFFFFFFFF}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 4, strip, FVF_COLOURVERTEX), D3D_OK);
    Present();
    EXPECT_EQ(presenter_.Pixel(5, 5), White);
    EXPECT_EQ(presenter_.Pixel(35, 35), White);
    EXPECT_EQ(presenter_.Pixel(5, 45), White);
    EXPECT_EQ(presenter_.Pixel(35, 75), White);
}

struct PointCase {
    float x, y;
    UINT column, row;
};

class PointTest : public RasterisationTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointTest, CoversThePixelAtCeilMinusHalf) {
    const PointCase& c = GetParam();
    DrawPoint(c.x, c.y, 0, 0);
    Present();
    for (UINT y = c.row - 2; y <= c.row + 2; ++y) {
        for (UINT x = c.column - 2; x <= c.column + 2; ++x) {
            EXPECT_EQ(presenter_.Pixel(x, y), x == c.column && y == c.row ? White : 0u) << x << "," << y;
        }
    }
}

// "At320_51x240_49": the point's position, a decimal point spelt as an underscore.
std::string PointCaseName(const ::testing::TestParamInfo<PointCase>& info) {
    char text[64];
    std::snprintf(text, sizeof text, "At%gx%g", info.param.x, info.param.y);
    std::string name = text;
    for (char& character : name) {
        if (character == '.') character = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Positions, PointTest,
                         ::testing::Values(PointCase{320, 240, 320, 240}, PointCase{320.5f, 240.5f, 320, 240},
                                           PointCase{320.51f, 240.49f, 321, 240}, PointCase{10.2f, 9.7f, 10, 10},
                                           PointCase{100.5f, 100.75f, 100, 101}),
                         PointCaseName);

struct PointSizeCase {
    const char* name;
    float size;
    float minimum;
    float maximum;
    float x, y;
    // The first and last lit column and row.
    int first, last;
};

class PointSizeTest : public RasterisationTest, public ::testing::WithParamInterface<PointSizeCase> {};

// A point of size s lights the pixels whose centres lie in the s x s square around it,
// the left and top edges included; the size keeps within POINTSIZE_MIN and _MAX.
TEST_P(PointSizeTest, CoversTheCentresInsideItsSquare) {
    const PointSizeCase& c = GetParam();
    ASSERT_EQ(device_->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(c.size)), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_POINTSIZE_MIN, std::bit_cast<DWORD>(c.minimum)), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_POINTSIZE_MAX, std::bit_cast<DWORD>(c.maximum)), D3D_OK);
    DrawPoint(c.x, c.y, 0, 0);
    Present();
    for (int y = c.first - 1; y <= c.last + 1; ++y) {
        for (int x = c.first - 1; x <= c.last + 1; ++x) {
            const bool inside = x >= c.first && x <= c.last && y >= c.first && y <= c.last;
            ASSERT_EQ(presenter_.Pixel(x, y), inside ? White : 0u) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PointSizeTest,
                         ::testing::Values(PointSizeCase{"FifteenAtAWholePosition", 15, 0, 64, 100, 100, 93, 107},
                                           PointSizeCase{"TwoTakesTheLeftAndTopEdges", 2, 0, 64, 100, 100, 99, 100},
                                           PointSizeCase{"ThreeBetweenPixels", 3, 0, 64, 100.5f, 100.5f, 99, 101},
                                           PointSizeCase{"HalfOnACentre", 0.5f, 0, 64, 100, 100, 100, 100},
                                           PointSizeCase{"HeldToTheMaximum", 40, 0, 4, 100, 100, 98, 101},
                                           PointSizeCase{"HeldToTheMinimum", 1, 5, 64, 100, 100, 98, 102},
                                           PointSizeCase{"TheLargest", 64, 0, 64, 100, 100, 68, 131}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RasterisationTest, PointsSmallerThanTheirPixelsCentreOrBeyondTheTargetDrawOnlyInside) {
    // Size 0.5 between centres covers none; size 15 at the corner is cut to the target.
    ASSERT_EQ(device_->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(0.5f)), D3D_OK);
    DrawPoint(50.5f, 50.5f, 0, 0);
    ASSERT_EQ(device_->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(15.0f)), D3D_OK);
    DrawPoint(2, 2, 0, 0);
    DrawPoint(639, 479, 0, 0);
    DrawPoint(-100, 100, 0, 0);
    Present();
    for (int y = 49; y <= 52; ++y) {
        for (int x = 49; x <= 52; ++x) EXPECT_EQ(presenter_.Pixel(x, y), 0u) << x << "," << y;
    }
    EXPECT_EQ(presenter_.Pixel(0, 0), White);
    EXPECT_EQ(presenter_.Pixel(9, 9), White);
    EXPECT_EQ(presenter_.Pixel(10, 9), 0u);
    EXPECT_EQ(presenter_.Pixel(632, 472), White);
    EXPECT_EQ(presenter_.Pixel(631, 479), 0u);
    EXPECT_EQ(presenter_.Pixel(0, 100), 0u);
}

TEST_F(RasterisationTest, PrimitivesBeyondTheTargetOrNotFiniteDrawOnlyInside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Partly outside on every side, wholly outside, beyond the guard band, not finite.
    const ColourVertex triangles[] = {
        {-100, -50, 0, 1, 0xFFFFFFFF}, {800, -50, 0, 1, 0xFFFFFFFF}, {-100, 600, 0, 1, 0xFFFFFFFF},
        {700, 500, 0, 1, 0xFFFFFFFF},  {900, 500, 0, 1, 0xFFFFFFFF}, {700, 700, 0, 1, 0xFFFFFFFF},
        {-1e9f, 0, 0, 1, 0xFFFFFFFF},  {1e9f, 0, 0, 1, 0xFFFFFFFF},  {0, 1e9f, 0, 1, 0xFFFFFFFF},
        {nan, 0, 0, 1, 0xFFFFFFFF},    {10, 0, 0, 1, 0xFFFFFFFF},    {0, 10, 0, 1, 0xFFFFFFFF},
        {0, 0, 0, 1, 0xFFFFFFFF},      {inf, 0, 0, 1, 0xFFFFFFFF},   {0, inf, 0, 1, 0xFFFFFFFF},
        {0, 0, 0, nan, 0xFFFFFFFF},    {50, 0, 0, 1, 0xFFFFFFFF},    {0, 50, 0, 1, 0xFFFFFFFF},
    };
    EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, 6, triangles, FVF_COLOURVERTEX), D3D_OK);
    const ColourVertex points[] = {{-1, 5, 0, 1, 0xFFFFFFFF},
                                   {640, 5, 0, 1, 0xFFFFFFFF},
                                   {5, 480, 0, 1, 0xFFFFFFFF},
                                   {nan, nan, 0, 1, 0xFFFFFFFF},
                                   {1e30f, 5, 0, 1, 0xFFFFFFFF}};
    EXPECT_EQ(Draw(D3DPT_POINTLIST, 5, points, FVF_COLOURVERTEX), D3D_OK);
    Present();
    // The first triangle covers the target's top-left part, clipped to it.
    EXPECT_EQ(presenter_.Pixel(0, 0), White);
    EXPECT_EQ(presenter_.Pixel(639, 0), White);
    EXPECT_EQ(presenter_.Pixel(0, 479), White);
    EXPECT_EQ(presenter_.Pixel(639, 479), 0u);
}

}  // namespace
