// Which pixels a primitive covers: pixel centres on whole coordinates, the top-left
// rule, strip winding and culling, points and their sizes, and safety at the target's
// edges.
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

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

// A strip of two triangles that make an axis-aligned rectangle is drawn as one span per
// row: every pixel must come out as the same two triangles drawn as a list give it.
struct RectangleCase {
    const char* name;
    ScreenVertex corners[4];
    DWORD cullMode;
    DWORD shadeMode;
};

class StripRectangleTest : public RasterisationTest, public ::testing::WithParamInterface<RectangleCase> {};

TEST_P(StripRectangleTest, DrawsWhatTheTwoTrianglesDraw) {
    const RectangleCase& c = GetParam();
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, c.cullMode), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SHADEMODE, c.shadeMode), D3D_OK);
    // A texture whose texels differ, so that a coordinate off by a texel shows.
    std::vector<std::uint32_t> texels(64 * 64);
    for (std::size_t t = 0; t < texels.size(); ++t) texels[t] = static_cast<std::uint32_t>(t * 2654435761u);
    const CountedRef<IDirect3DTexture8> texture = MakeTexture(64, 64, texels);
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    SetStage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    SetStage(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);

    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, c.corners, FVF_SCREENVERTEX), D3D_OK);
    Present();
    const std::vector<std::uint32_t> asStrip(presenter_.Pixels().begin(), presenter_.Pixels().end());
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    // The strip's triangles 0, 1, 2 and 2, 1, 3 with the flat colours of 0 and 1, as a
    // list, which draws them one by one.
    const ScreenVertex* v = c.corners;
    ASSERT_EQ(device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD), D3D_OK);
    const ScreenVertex list[6] = {v[0], v[1], v[2], v[2], v[1], v[3]};
    if (c.shadeMode == D3DSHADE_FLAT) {
        // A list's flat colours are each triangle's first vertex's: give the second
        // triangle corner 1's colour in its first vertex.
        ASSERT_EQ(device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
        ScreenVertex flatList[6] = {v[0], v[1], v[2], v[2], v[1], v[3]};
        flatList[3].diffuse = v[1].diffuse;
        flatList[3].specular = v[1].specular;
        EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, 2, flatList, FVF_SCREENVERTEX), D3D_OK);
    } else {
        EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, 2, list, FVF_SCREENVERTEX), D3D_OK);
    }
    Present();
    const std::span<const std::uint32_t> asList = presenter_.Pixels();
    ASSERT_EQ(asStrip.size(), asList.size());
    for (std::size_t p = 0; p < asList.size(); ++p) {
        ASSERT_EQ(asStrip[p] & 0x00FFFFFF, asList[p] & 0x00FFFFFF) << "pixel " << p % 640 << "," << p / 640;
    }
}

std::string RectangleCaseName(const ::testing::TestParamInfo<RectangleCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rectangles, StripRectangleTest,
                         ::testing::Values(
                             // The demonstration's square, and one on fractional corners with a colour ramp.
                             RectangleCase{"TheSquare",
                                           {{192, 112, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                            {448, 112, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                            {192, 368, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                            {448, 368, 0, 1, 0xFFFFFFFF, 0, 1, 1}},
                                           D3DCULL_CCW,
                                           D3DSHADE_GOURAUD},
                             RectangleCase{"FractionalCornersAndARamp",
                                           {{10.5f, 20.25f, 0, 1, 0xFF000000, 0, 0, 0},
                                            {138.5f, 20.25f, 0, 1, 0xFF800000, 0, 2, 0},
                                            {10.5f, 84.25f, 0, 1, 0xFF000040, 0, 0, 1},
                                            {138.5f, 84.25f, 0, 1, 0xFF800040, 0, 2, 1}},
                                           D3DCULL_CCW,
                                           D3DSHADE_GOURAUD},
                             // The other corner order: the first corner at the top right.
                             RectangleCase{"FirstCornerTopRight",
                                           {{300, 50, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                            {300, 150, 0, 1, 0xFFFFFFFF, 0, 1, 1},
                                            {100, 50, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                            {100, 150, 0, 1, 0xFFFFFFFF, 0, 0, 1}},
                                           D3DCULL_NONE,
                                           D3DSHADE_GOURAUD},
                             // Counter-clockwise: culled by default, drawn without culling.
                             RectangleCase{"CounterClockwiseCulled",
                                           {{100, 100, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                            {100, 200, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                            {300, 100, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                            {300, 200, 0, 1, 0xFFFFFFFF, 0, 1, 1}},
                                           D3DCULL_CCW,
                                           D3DSHADE_GOURAUD},
                             RectangleCase{"CounterClockwiseKept",
                                           {{100, 100, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                            {100, 200, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                            {300, 100, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                            {300, 200, 0, 1, 0xFFFFFFFF, 0, 1, 1}},
                                           D3DCULL_NONE,
                                           D3DSHADE_GOURAUD},
                             // Partly outside the target on every side.
                             RectangleCase{"BeyondTheTarget",
                                           {{-50.5f, -30, 0, 1, 0xFFFFFFFF, 0, -1, -1},
                                            {700.5f, -30, 0, 1, 0xFFFFFFFF, 0, 2, -1},
                                            {-50.5f, 500, 0, 1, 0xFFFFFFFF, 0, -1, 2},
                                            {700.5f, 500, 0, 1, 0xFFFFFFFF, 0, 2, 2}},
                                           D3DCULL_CCW,
                                           D3DSHADE_GOURAUD},
                             // Colours that do not lie on one plane, and different flat colours: drawn as
                             // two triangles.
                             RectangleCase{"ColoursOffThePlane",
                                           {{20, 20, 0, 1, 0xFF000000, 0, 0, 0},
                                            {120, 20, 0, 1, 0xFFFF0000, 0, 1, 0},
                                            {20, 120, 0, 1, 0xFF00FF00, 0, 0, 1},
                                            {120, 120, 0, 1, 0xFF0000FF, 0, 1, 1}},
                                           D3DCULL_CCW,
                                           D3DSHADE_GOURAUD},
                             RectangleCase{"FlatColoursDiffer",
                                           {{20, 20, 0, 1, 0xFFFF0000, 0, 0, 0},
                                            {120, 20, 0, 1, 0xFF00FF00, 0, 1, 0},
                                            {20, 120, 0, 1, 0xFFFF0000, 0, 0, 1},
                                            {120, 120, 0, 1, 0xFF00FF00, 0, 1, 1}},
                                           D3DCULL_CCW,
                                           D3DSHADE_FLAT},
                             // Not a rectangle: a corner slightly off.
                             RectangleCase{"ASlantedQuadrilateral",
                                           {{20, 20, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                            {120, 20, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                            {20, 120, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                            {121, 120, 0, 1, 0xFFFFFFFF, 0, 1, 1}},
                                           D3DCULL_CCW,
                                           D3DSHADE_GOURAUD}),
                         RectangleCaseName);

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
