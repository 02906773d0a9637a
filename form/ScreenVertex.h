// The pre-transformed vertex records: positions in screen pixels, no transform and no
// lighting. ScreenVertex has one texture-coordinate pair, ScreenVertex2 two.
#pragma once

#include <cstddef>

#include "common/ColourWord.h"
#include "gfx/D3D8Types.h"

inline constexpr DWORD FVF_SCREENVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
inline constexpr DWORD FVF_SCREENVERTEX2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
static_assert(FVF_SCREENVERTEX == 0x1C4 && FVF_SCREENVERTEX2 == 0x2C4);

struct ScreenVertex {
    float x;          // pixels from the left
    float y;          // pixels from the top
    float z;          // depth, 0.0 to 1.0
    float rhw;        // reciprocal of the homogeneous w
    ColourWord diffuse;
    ColourWord specular;
    float tu;         // 0 = left edge of the texture, 1 = right
    float tv;         // 0 = top edge, 1 = bottom
};

struct ScreenVertex2 {
    float x;
    float y;
    float z;
    float rhw;
    ColourWord diffuse;
    ColourWord specular;
    float tu1;        // texture coordinate set 0, read by stage 0
    float tv1;
    float tu2;        // texture coordinate set 1, read by stage 1
    float tv2;
};

// The device reads these layouts through the vertex-format codes: no gaps allowed.
static_assert(sizeof(ScreenVertex) == 32 && sizeof(ScreenVertex2) == 40);
static_assert(offsetof(ScreenVertex, diffuse) == 16 && offsetof(ScreenVertex, tu) == 24);
static_assert(offsetof(ScreenVertex2, diffuse) == 16 && offsetof(ScreenVertex2, tu1) == 24);
static_assert(offsetof(ScreenVertex2, tu2) == 32);
