// What a primitive hands the shading unit: its attributes as linear functions of the
// screen position, and where the primitive lies.
#pragma once

#include <cstdint>

// A linear function of the screen position: value at the primitive's origin plus the
// change per pixel along x and y.
struct AttributePlane {
    double atOrigin = 0.0;
    double perX = 0.0;
    double perY = 0.0;
};

inline constexpr int ColourChannels = 4;
inline constexpr int CoordinateSets = 8;

// What a triangle or point hands to the pipeline. With perspective set, every
// attribute plane holds attribute * rhw and rhw has its own plane; otherwise the
// attributes are planes of their own values.
struct PrimitivePlanes {
    double originX = 0.0;
    double originY = 0.0;
    // A point inside the primitive, where the texture footprint is judged.
    double centreX = 0.0;
    double centreY = 0.0;
    // The bounding box of the primitive, in pixels.
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    bool perspective = false;
    AttributePlane rhw;
    // Channels in memory order: blue, green, red, alpha; values 0..255.
    AttributePlane diffuse[ColourChannels];
    AttributePlane specular[ColourChannels];
    AttributePlane u[CoordinateSets];
    AttributePlane v[CoordinateSets];
    // The colours of the vertex that flat shading takes: a triangle's first, a fan
    // triangle's second, a point's own.
    std::uint32_t flatDiffuse = 0;
    std::uint32_t flatSpecular = 0;
};

// A plane's value at a point of the screen, in pixels.
inline double PlaneAt(const AttributePlane& plane, const PrimitivePlanes& planes, double x, double y) {
    return plane.atOrigin + plane.perX * (x - planes.originX) + plane.perY * (y - planes.originY);
}

// The change of an attribute a = (a * rhw) / rhw along x and y where it has the value
// valueAt, before the division by rhw there: weighted is the plane of a * rhw.
struct PlaneGradient {
    double perX;
    double perY;
};
inline PlaneGradient UndividedGradient(const AttributePlane& weighted, const AttributePlane& rhw, double valueAt) {
    return PlaneGradient{weighted.perX - valueAt * rhw.perX, weighted.perY - valueAt * rhw.perY};
}

// A double as a float, saturated to the float range so that the conversion is defined.
inline float NarrowToFloat(double value) {
    constexpr double largest = 3.0e38;
    return static_cast<float>(value > largest ? largest : (value < -largest ? -largest : value));
}
