// The demonstration's two pictures, drawn from one description of a stone wall: a height
// field (mortar grooves, bevelled blocks with a rough grain, a round medallion with a
// raised rim and an eight-pointed star) and a colour picture that matches it texel for
// texel. Only exact arithmetic and square roots are used, so every machine draws the same
// bytes.
#pragma once

#include "tools/imagegen/BmpWriter.h"

// The side of both pictures, in texels: the texture size, so the loader copies them as
// they are.
inline constexpr int WallPictureSide = 256;

struct WallPictures {
    GreyPicture heights;
    ColourPicture colours;
};

WallPictures DrawWallPictures();
