// The square in the middle of the display as two four-corner strips: QuadVerts for the
// one-stage set-up, QuadVerts2 (two texture-coordinate sets) for the two-stage one.
#include "form/SceneConstants.h"
#include "form/frmMain.h"
#include "gfx/Helpers.h"

namespace {

// One corner of the square: which side of the centre it lies on, its colour in the
// one-stage strip and its texture coordinates.
struct QuadCorner {
    double side;  // -1 left, +1 right
    double edge;  // -1 top, +1 bottom
    int red;
    int green;
    int blue;
    float tu;
    float tv;
};

// Top-left, top-right, bottom-left, bottom-right: the order of a two-triangle strip,
// which keeps both triangles clockwise on screen and so clear of the default culling.
constexpr QuadCorner QuadCorners[4] = {
    {-1.0, -1.0, 255, 0, 0, 0.0f, 0.0f},
    {+1.0, -1.0, 0, 255, 0, 1.0f, 0.0f},
    {-1.0, +1.0, 0, 0, 255, 0.0f, 1.0f},
    {+1.0, +1.0, 255, 255, 255, 1.0f, 1.0f},
};

// White with an alpha byte of 0; no stage of the two-stage set-up reads it.
constexpr ColourWord QuadVerts2Diffuse = 0x00FFFFFF;

}  // namespace

ScreenVertex frmMain::MakeVertex(float x, float y, float z, float rhw, ColourWord diffuse, ColourWord specular,
                                 float tu, float tv) {
    return ScreenVertex{x, y, z, rhw, diffuse, specular, tu, tv};
}

ScreenVertex2 frmMain::MakeVertex2(float x, float y, float z, float rhw, ColourWord diffuse, ColourWord specular,
                                   float tu1, float tv1, float tu2, float tv2) {
    return ScreenVertex2{x, y, z, rhw, diffuse, specular, tu1, tv1, tu2, tv2};
}

bool frmMain::InitialiseGeometry() {
    // The corners are fixed and their colours within a byte, so no step here can fail:
    // there is no error to trap, and the result, which becomes Initialise's, is true.
    for (int index = 0; index < 4; ++index) {
        const QuadCorner& corner = QuadCorners[index];
        const ColourWord diffuse = ColourRGB(corner.red, corner.green, corner.blue);
        const float x = static_cast<float>(DisplayWidth / 2.0 + corner.side * QuadHalfSize);
        const float y = static_cast<float>(DisplayHeight / 2.0 + corner.edge * QuadHalfSize);
        QuadVerts[index] = MakeVertex(x, y, 0.0f, 1.0f, diffuse, 0, corner.tu, corner.tv);
    }
    for (int index = 0; index < 4; ++index) {
        const QuadCorner& corner = QuadCorners[index];
        const ScreenVertex& single = QuadVerts[index];
        QuadVerts2[index] = MakeVertex2(single.x, single.y, single.z, 1.0f, QuadVerts2Diffuse, 0, corner.tu, corner.tv,
                                        corner.tu, corner.tv);
    }
    return true;
}
