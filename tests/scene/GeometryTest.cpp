// The square's two vertex strips: corners, depth, colours, texture coordinates, the
// shared positions of the two strips, and the winding that keeps both triangles drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/Helpers.h"
#include "tests/scene/SceneFixture.h"

namespace {

using Access = frmMainTestAccess;

// InitialiseGeometry has to succeed before the arrays are read, so a false result ends the test.
TEST(Geometry, QuadVertsAreTheFourCornersOfTheCentredSquareInStripOrder) {
    SceneForm scene;
    ASSERT_TRUE(Access::InitialiseGeometry(scene.form));

    struct Corner {
        float x, y;
        ColourWord diffuse;
        float tu, tv;
    };
    // A 256-pixel square centred on 640 x 480: left is (640 - 256) / 2 = 192 and top is (480 -
    // 256) / 2 = 112. The order is top left, top right, bottom left, bottom right.
    const Corner expected[4] = {
        {192.0f, 112.0f, ColourRGB(255, 0, 0), 0.0f, 0.0f},
        {448.0f, 112.0f, ColourRGB(0, 255, 0), 1.0f, 0.0f},
        {192.0f, 368.0f, ColourRGB(0, 0, 255), 0.0f, 1.0f},
        {448.0f, 368.0f, ColourRGB(255, 255, 255), 1.0f, 1.0f},
    };
    const auto& verts = Access::QuadVerts(scene.form);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Exact comparison works because these whole numbers have exact float values.
        EXPECT_EQ(verts[i].x, expected[i].x);
        EXPECT_EQ(verts[i].y, expected[i].y);
        EXPECT_EQ(verts[i].z, 0.0f);
        EXPECT_EQ(verts[i].rhw, 1.0f);
        EXPECT_EQ(verts[i].diffuse, expected[i].diffuse);
        EXPECT_EQ(verts[i].specular, 0u);
        EXPECT_EQ(verts[i].tu, expected[i].tu);
        EXPECT_EQ(verts[i].tv, expected[i].tv);
    }
    // The table above builds its colours with ColourRGB, so a fault in that helper could hide on
    // both sides. This literal fixes the layout: alpha 0xFF on top, then red.
    EXPECT_EQ(verts[0].diffuse, 0xFFFF0000u);
}

TEST(Geometry, QuadVerts2SharesThePositionsBitForBitWithTwoEqualCoordinateSets) {
    SceneForm scene;
    ASSERT_TRUE(Access::InitialiseGeometry(scene.form));
    const auto& verts = Access::QuadVerts(scene.form);
    const auto& verts2 = Access::QuadVerts2(scene.form);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // x, y and z are the first 12 bytes of both records.
        EXPECT_EQ(std::memcmp(&verts2[i], &verts[i], 3 * sizeof(float)), 0);
        EXPECT_EQ(verts2[i].rhw, 1.0f);
        // White with zero alpha, unlike the first strip's opaque colours.
        EXPECT_EQ(verts2[i].diffuse, 0x00FFFFFFu);
        EXPECT_EQ(verts2[i].specular, 0u);
        EXPECT_EQ(verts2[i].tu1, verts[i].tu);
        EXPECT_EQ(verts2[i].tv1, verts[i].tv);
        EXPECT_EQ(verts2[i].tu2, verts[i].tu);
        EXPECT_EQ(verts2[i].tv2, verts[i].tv);
    }
}

TEST(Geometry, CallingAgainGivesTheSameArrays) {
    SceneForm scene;
    ASSERT_TRUE(Access::InitialiseGeometry(scene.form));
    ScreenVertex first[4];
    ScreenVertex2 first2[4];
    // Copies are needed because the second call works on the same form; comparing its arrays with
    // themselves would prove nothing.
    std::memcpy(first, Access::QuadVerts(scene.form), sizeof first);
    std::memcpy(first2, Access::QuadVerts2(scene.form), sizeof first2);

    ASSERT_TRUE(Access::InitialiseGeometry(scene.form));
    // Compares bytes, so even a zero that changed sign would fail.
    EXPECT_EQ(std::memcmp(first, Access::QuadVerts(scene.form), sizeof first), 0);
    EXPECT_EQ(std::memcmp(first2, Access::QuadVerts2(scene.form), sizeof first2), 0);
}

// Twice the signed area on screen (y down): positive for a clockwise triangle.
double ClockwiseArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    // The cross product of the edges a to b and a to c. For corners 0, 1 and 2 it is 256 * 256 - 0
    // * 0 = 65536. Swapping two vertices flips the sign.
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Direct3D culls counterclockwise triangles by default, so reordering the corners could make half
// of the square, or the whole of it, vanish.
TEST(Geometry, BothStripTrianglesAreClockwiseSoDefaultCullingKeepsThem) {
    SceneForm scene;
    ASSERT_TRUE(Access::InitialiseGeometry(scene.form));
    const auto& v = Access::QuadVerts(scene.form);
    // The second strip triangle has its first two vertices swapped to keep the winding.
    EXPECT_GT(ClockwiseArea(v[0], v[1], v[2]), 0.0);
    // From corner 2 the edges are (256, -256) and (256, 0), giving 256 * 0 - (-256) * 256 = 65536.
    EXPECT_GT(ClockwiseArea(v[2], v[1], v[3]), 0.0);
}

// The arguments differ from one another, so two swapped fields cannot pass.
TEST(Geometry, MakeVertexKeepsItsArgumentsInFieldOrder) {
    const ScreenVertex v = Access::MakeVertex(1.0f, 2.0f, 0.5f, 0.25f, ColourWord{0x11223344}, ColourWord{0x55667788},
                                              0.125f, 0.75f);
    // Checks the layout as well as the values: x, y, z and rhw must fill the first 16 bytes in
    // this order, as a pre-transformed vertex needs.
    const float floats[] = {1.0f, 2.0f, 0.5f, 0.25f};
    EXPECT_EQ(std::memcmp(&v, floats, sizeof floats), 0);
    EXPECT_EQ(v.diffuse, 0x11223344u);
    EXPECT_EQ(v.specular, 0x55667788u);
    EXPECT_EQ(v.tu, 0.125f);
    EXPECT_EQ(v.tv, 0.75f);

    // The four coordinates differ here, whereas the square's two sets are equal and would not
    // reveal a mix-up between them.
    const ScreenVertex2 v2 = Access::MakeVertex2(1.0f, 2.0f, 0.5f, 0.25f, ColourWord{1}, ColourWord{2}, 0.1f, 0.2f,
                                                 0.3f, 0.4f);
    EXPECT_EQ(v2.tu1, 0.1f);
    EXPECT_EQ(v2.tv1, 0.2f);
    EXPECT_EQ(v2.tu2, 0.3f);
    EXPECT_EQ(v2.tv2, 0.4f);
}

}  // namespace
