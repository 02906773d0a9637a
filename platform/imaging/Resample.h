// Resizing an image, whole or as its rows come, and deriving the next mip level from
// one, independent of any device.
#pragma once

#include <cstdint>
#include <vector>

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

// Resizes an image as ResizeImage does, texel for texel, but as its rows come from an
// ImageRowSink's source in either order: each target row is made as soon as the source
// rows it reads have come, so that no more of the source is held than the two rows a
// linear sample reads. Its memory is the target's texels and those two rows, whatever
// the source's size. A target side of 0 keeps the source's.
class RowResizer final : public ImageRowSink {
public:
    RowResizer(UINT width, UINT height, DWORD filter);

    void BeginRows(UINT width, UINT height) override;
    void TakeRow(UINT y, const std::uint32_t* texels) override;
    // Once every row has come: the resized image, or D3DERR_INVALIDCALL for a filter not
    // supported or a target outside the image limits (its rows were then ignored).
    HRESULT Finish(Image& resized);

    // Where a linear sample along one axis reads: two neighbouring source texels and the
    // weight of the second.
    struct LinearTap {
        UINT first = 0;
        UINT second = 0;
        double weight = 0.0;
    };

private:
    void TakeLinearRow(UINT y, const std::uint32_t* texels);
    bool Holds(UINT y) const;

    UINT width_;
    UINT height_;
    DWORD filter_;
    bool refused_ = false;
    bool copies_ = false;
    UINT sourceWidth_ = 0;
    Image result_;
    // Linear: the taps of every target column and row, and the latest two source rows,
    // each in the slot of its row's parity, since rows come one after another.
    std::vector<LinearTap> columnTaps_;
    std::vector<LinearTap> rowTaps_;
    std::vector<std::uint32_t> heldRows_[2];
    std::int64_t heldRowIndex_[2] = {-1, -1};
    // Point: the source column and row under each target texel's centre.
    std::vector<UINT> pointColumns_;
    std::vector<UINT> pointRows_;
};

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
