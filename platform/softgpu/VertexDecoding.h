// Reading pre-transformed vertices by their flexible vertex format.
#pragma once

#include <cstdint>

#include "gfx/D3D8Types.h"
#include "platform/softgpu/AttributePlanes.h"

// Where each field of a flexible vertex format lies.
struct VertexLayout {
    UINT size = 0;
    UINT diffuseOffset = 0;
    UINT specularOffset = 0;
    UINT coordinatesOffset = 0;
    UINT coordinateSets = 0;
    bool hasDiffuse = false;
    bool hasSpecular = false;
};

// The layout of an XYZRHW format with optional diffuse, specular and 0..8 sets of 2D
// texture coordinates; false for any other code.
bool LayoutOfVertexFormat(DWORD fvf, VertexLayout* layout);

struct RasterVertex {
    float x;
    float y;
    float rhw;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u[CoordinateSets];
    float v[CoordinateSets];
};

// Reads one vertex; a format without diffuse gives opaque white, without specular black
// (the pipeline reads a missing specular as white), without a coordinate set (0, 0).
RasterVertex ReadVertex(const VertexLayout& layout, const std::uint8_t* bytes);
