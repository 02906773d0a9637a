// Drawing the wall. Every texel is classified once (mortar, stone, medallion rim, plate
// or star), and the height and the colour are both derived from that classification, so
// the picture's colours sit exactly on the relief's shapes.
#include "tools/imagegen/WallPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The stones lie in courses of CourseHeight texels, each course shifted half a block
// from the one above, so the image's edges fall on mortar lines.
constexpr double CourseHeight = 32.0;
constexpr double BlockWidth = 64.0;
// Half the width of a mortar groove, then the width of the bevel that rises from it.
constexpr double GrooveHalfWidth = 2.0;
constexpr double BevelWidth = 9.0;

constexpr double MortarLevel = 34.0;
constexpr double StoneLevel = 150.0;
// How far blocks differ from one another in level, and how much each leans.
constexpr double BlockLevelSpread = 14.0;
constexpr double BlockTiltPerTexel = 0.2;

// The medallion: its centre, the groove around it, and the rings of its rim measured
// inwards from the groove's centre line.
constexpr double MedallionCentre = 128.0;
constexpr double MedallionGrooveRadius = 70.0;
constexpr double RimRiseEnd = 12.0;
constexpr double RimTopEnd = 15.0;
constexpr double RimFallEnd = 23.0;
constexpr double RimLevel = 190.0;
constexpr double PlateLevel = 96.0;
// The star is four diamonds crossing at the centre: two long ones on the axes, two
// short ones on the diagonals. Each is given by its half-length and half-width.
constexpr double StarLongHalfLength = 42.0;
constexpr double StarLongHalfWidth = 9.0;
constexpr double StarShortHalfLength = 27.0;
constexpr double StarShortHalfWidth = 7.0;
constexpr double StarBevelWidth = 7.0;
constexpr double StarRaise = 80.0;
constexpr double BossRadius = 9.0;
constexpr double BossRaise = 34.0;

enum class Material { Mortar, Stone, Rim, Plate, Star };

struct Texel {
    Material material = Material::Mortar;
    double height = 0.0;
    // 0 on the mortar side of a bevel, 1 where the raised surface is flat.
    double rise = 0.0;
    // The block a stone texel belongs to, for its own shade.
    std::uint32_t block = 0;
};

// A well-mixed 32-bit hash of a lattice point and a seed.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h = (h ^ (h >> 13)) * 0x297A2D39u;
    return h ^ (h >> 16);
}

// The hash as a number in -1..1.
double Signed(std::uint32_t h) {
    return static_cast<double>(h) / 2147483647.5 - 1.0;
}

double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Value noise in -1..1 with lattice points `cell` texels apart.
double ValueNoise(double x, double y, double cell, std::uint32_t seed) {
    const double fx = x / cell;
    const double fy = y / cell;
    const auto ix = static_cast<std::int32_t>(std::floor(fx));
    const auto iy = static_cast<std::int32_t>(std::floor(fy));
    const double tx = Smooth(fx - ix);
    const double ty = Smooth(fy - iy);
    const double top = Lerp(Signed(Hash(ix, iy, seed)), Signed(Hash(ix + 1, iy, seed)), tx);
    const double bottom = Lerp(Signed(Hash(ix, iy + 1, seed)), Signed(Hash(ix + 1, iy + 1, seed)), tx);
    return Lerp(top, bottom, ty);
}

// The stone's grain: a coarse roughness and a fine one.
double Grain(double x, double y) {
    return 9.0 * ValueNoise(x, y, 5.0, 1) + 5.0 * ValueNoise(x, y, 2.0, 2);
}

// The profile of a bevel `distance` texels from a groove's centre line: 0 in the groove,
// rising smoothly to 1 across the bevel.
double BevelRise(double distance) {
    return Smooth((distance - GrooveHalfWidth) / BevelWidth);
}

Texel StoneTexel(double x, double y, double medallionDistance) {
    const auto course = static_cast<std::int32_t>(std::floor(y / CourseHeight));
    const double shift = (course % 2 != 0) ? BlockWidth / 2.0 : 0.0;
    const auto column = static_cast<std::int32_t>(std::floor((x + shift) / BlockWidth));
    const double left = column * BlockWidth - shift;
    const double top = course * CourseHeight;
    const double edgeDistance = std::min(
        {x - left, left + BlockWidth - x, y - top, top + CourseHeight - y, medallionDistance - MedallionGrooveRadius});

    Texel texel;
    texel.block = Hash(column, course, 7);
    texel.rise = BevelRise(edgeDistance);
    texel.material = edgeDistance < GrooveHalfWidth ? Material::Mortar : Material::Stone;
    const double blockLevel = BlockLevelSpread * Signed(texel.block);
    const double tilt = BlockTiltPerTexel * (Signed(Hash(column, course, 8)) * (x - left - BlockWidth / 2.0) +
                                             Signed(Hash(column, course, 9)) * (y - top - CourseHeight / 2.0));
    const double face = StoneLevel + blockLevel + tilt + Grain(x, y);
    const double groove = MortarLevel + 0.3 * Grain(x + 101.0, y + 57.0);
    texel.height = Lerp(groove, face, texel.rise);
    return texel;
}

// How far (along, across) lies inside a diamond centred on the origin, measured
// square to its nearest edge; negative outside.
double InsideDiamond(double along, double across, double halfLength, double halfWidth) {
    const double edgeScale = halfLength * halfWidth / std::sqrt(halfLength * halfLength + halfWidth * halfWidth);
    return (1.0 - std::abs(along) / halfLength - std::abs(across) / halfWidth) * edgeScale;
}

// How far (dx, dy) from the centre lies inside the star, square to its nearest edge.
double InsideStar(double dx, double dy) {
    // Coordinates along the two diagonals, turned by 45 degrees.
    const double halfRoot2 = std::sqrt(0.5);
    const double rising = (dx + dy) * halfRoot2;
    const double falling = (dx - dy) * halfRoot2;
    return std::max({InsideDiamond(dx, dy, StarLongHalfLength, StarLongHalfWidth),
                     InsideDiamond(dy, dx, StarLongHalfLength, StarLongHalfWidth),
                     InsideDiamond(rising, falling, StarShortHalfLength, StarShortHalfWidth),
                     InsideDiamond(falling, rising, StarShortHalfLength, StarShortHalfWidth)});
}

Texel MedallionTexel(double x, double y, double radius) {
    const double dx = x - MedallionCentre;
    const double dy = y - MedallionCentre;
    const double inward = MedallionGrooveRadius - radius;

    Texel texel;
    if (inward < RimTopEnd) {
        texel.rise = Smooth((inward - GrooveHalfWidth) / (RimRiseEnd - GrooveHalfWidth));
        texel.material = inward < GrooveHalfWidth ? Material::Mortar : Material::Rim;
        texel.height = Lerp(MortarLevel, RimLevel, texel.rise);
        return texel;
    }
    const double fall = Smooth((inward - RimTopEnd) / (RimFallEnd - RimTopEnd));
    const double plate = PlateLevel + 1.5 * ValueNoise(x, y, 3.0, 3);
    texel.height = Lerp(RimLevel, plate, fall);
    texel.material = fall < 0.5 ? Material::Rim : Material::Plate;
    texel.rise = 1.0;
    const double insideStar = InsideStar(dx, dy);
    if (insideStar > 0.0) {
        texel.height += StarRaise * Smooth(insideStar / StarBevelWidth);
        texel.material = Material::Star;
    }
    if (radius < BossRadius) texel.height += BossRaise * Smooth(1.0 - radius / BossRadius);
    return texel;
}

Texel ClassifyTexel(int column, int row) {
    // Texel centres lie half a texel inside the square of each texel.
    const double x = column + 0.5;
    const double y = row + 0.5;
    const double dx = x - MedallionCentre;
    const double dy = y - MedallionCentre;
    const double radius = std::sqrt(dx * dx + dy * dy);
    return radius < MedallionGrooveRadius ? MedallionTexel(x, y, radius) : StoneTexel(x, y, radius);
}

std::uint8_t ToByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

RgbPixel Scale(const RgbPixel& colour, double factor) {
    return {ToByte(colour.red * factor), ToByte(colour.green * factor), ToByte(colour.blue * factor)};
}

RgbPixel Mix(const RgbPixel& a, const RgbPixel& b, double t) {
    return {ToByte(Lerp(a.red, b.red, t)), ToByte(Lerp(a.green, b.green, t)), ToByte(Lerp(a.blue, b.blue, t))};
}

// Sandstones and limestones the blocks are cut from.
constexpr RgbPixel StoneShades[] = {
    {214, 190, 150}, {200, 182, 160}, {226, 204, 168}, {190, 170, 140}, {208, 196, 176}, {220, 186, 138},
};
constexpr RgbPixel MortarColour = {92, 86, 78};
constexpr RgbPixel RimColour = {206, 150, 84};
constexpr RgbPixel PlateColour = {132, 92, 60};
constexpr RgbPixel StarColour = {246, 206, 112};

RgbPixel ColourOf(const Texel& texel, double x, double y) {
    // Colour varies with the grain, so lit bumps and their shades agree.
    const double speckle = 1.0 + 0.012 * Grain(x, y);
    switch (texel.material) {
        case Material::Mortar:
            return Scale(MortarColour, 1.0 + 0.01 * Grain(x + 101.0, y + 57.0));
        case Material::Stone: {
            const RgbPixel& shade = StoneShades[texel.block % std::size(StoneShades)];
            return Mix(Scale(MortarColour, 1.2), Scale(shade, speckle), 0.35 + 0.65 * texel.rise);
        }
        case Material::Rim:
            return Mix(MortarColour, RimColour, 0.3 + 0.7 * texel.rise);
        case Material::Plate:
            return Scale(PlateColour, 1.0 + 0.04 * ValueNoise(x, y, 3.0, 3));
        case Material::Star:
            return StarColour;
    }
    return MortarColour;
}

}  // namespace

WallPictures DrawWallPictures() {
    WallPictures pictures;
    pictures.heights = {WallPictureSide, WallPictureSide, {}};
    pictures.colours = {WallPictureSide, WallPictureSide, {}};
    pictures.heights.levels.reserve(static_cast<std::size_t>(WallPictureSide) * WallPictureSide);
    pictures.colours.pixels.reserve(static_cast<std::size_t>(WallPictureSide) * WallPictureSide);
    for (int row = 0; row < WallPictureSide; ++row) {
        for (int column = 0; column < WallPictureSide; ++column) {
            const Texel texel = ClassifyTexel(column, row);
            pictures.heights.levels.push_back(ToByte(texel.height));
            pictures.colours.pixels.push_back(ColourOf(texel, column + 0.5, row + 0.5));
        }
    }
    return pictures;
}
