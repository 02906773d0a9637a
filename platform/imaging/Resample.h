// Resizing an image and deriving the next mip level from one, independent of any device.
#pragma once

#include "gfx/D3D8Types.h"
#include "platform/imaging/Image.h"

// Resizes source to width x height into resized. When the sizes are equal the texels
// are copied unchanged, whatever the filter. Otherwise, by filter:
// - D3DX_FILTER_LINEAR or D3DX_DEFAULT: each channel blended from the four nearest
//   texels, sampled centre to centre at src = (dst + 0.5) * (source size / size) - 0.5
//   and clamped to the edge texels, rounded to the nearest value (halves up);
// - D3DX_FILTER_POINT: the texel whose area holds the target texel's centre;
// - D3DX_FILTER_NONE: no scaling; the source lies at the top-left corner and texels
//   beyond it are transparent black (0).
// Any other filter gives D3DERR_INVALIDCALL, a size outside the image limits too.
HRESULT ResizeImage(const Image& source, UINT width, UINT height, DWORD filter, Image& resized);
bool ResizeFilterSupported(DWORD filter);

// The number of levels in a full mip chain, halving each side (never below 1) down to
// 1 x 1: nine for 256 x 256.
UINT FullMipChainLength(UINT width, UINT height);

// The level below above: each side halved (rounded down, never below 1). With
// D3DX_FILTER_LINEAR, D3DX_FILTER_BOX or D3DX_DEFAULT each texel is the average of the
// 2 x 2 block above it (rounded to nearest, halves up; a side of 1 repeats its texel);
// with D3DX_FILTER_POINT it is the block's top-left texel. Any other filter gives
// D3DERR_INVALIDCALL.
HRESULT NextMipLevel(const Image& above, DWORD filter, Image& below);
bool MipFilterSupported(DWORD filter);
