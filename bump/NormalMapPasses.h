// The three passes that turn a 256 x 256 height texture into a normal map, as plain
// functions over byte buffers: heights from the colour bytes, one unit normal per texel
// from its forward neighbours, and the normals packed back into texels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/Vector3.h"
#include "form/SceneConstants.h"

// Texels along each side of the height and normal textures: the side all three share.
inline constexpr int NormalMapSize = TextureSide;
inline constexpr std::size_t NormalMapTexelCount = std::size_t{NormalMapSize} * NormalMapSize;
// A level handled as packed rows: 4 bytes a texel (blue, green, red, alpha), no padding.
inline constexpr std::size_t NormalMapLevelBytes = NormalMapTexelCount * 4;

using LevelBytes = std::span<std::uint8_t, NormalMapLevelBytes>;
using ConstLevelBytes = std::span<const std::uint8_t, NormalMapLevelBytes>;
using TexelHeights = std::span<std::uint8_t, NormalMapTexelCount>;
using ConstTexelHeights = std::span<const std::uint8_t, NormalMapTexelCount>;
using TexelNormals = std::span<Vector3, NormalMapTexelCount>;
using ConstTexelNormals = std::span<const Vector3, NormalMapTexelCount>;

// The height of every texel: the mean of its blue, green and red bytes, rounded to the
// nearest whole number. The alpha byte is not read.
void ComputeHeightField(ConstLevelBytes sourceTexels, TexelHeights heightField);

// The unit normal of every texel from its own height and those of the next row and the
// next column, heights scaled by 1/64; beyond the last row and column the height is 0.
void ComputeNormalField(ConstTexelHeights heightField, TexelNormals normalField);

// One normal component in -1..1 as a byte: nearest to v * 127 + 128.
std::uint8_t EncodeNormalComponent(float component);

// The finished level: blue = z, green = y, red = x of the normal, alpha = the height.
void EncodeNormalTexels(ConstTexelNormals normalField, ConstTexelHeights heightField, LevelBytes normalTexels);
