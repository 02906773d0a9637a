// Resizing (linear, point, none) and the 2 x 2 mip reduction, on A8R8G8B8 images.
#include "platform/imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "gfx/D3DX8.h"
#include "gfx/ResultCodes.h"

namespace {

using LinearTap = RowResizer::LinearTap;

std::vector<LinearTap> LinearTaps(UINT sourceSize, UINT targetSize) {
    std::vector<LinearTap> taps(targetSize);
    const double scale = static_cast<double>(sourceSize) / targetSize;
    const double last = sourceSize - 1.0;
    for (UINT target = 0; target < targetSize; ++target) {
        // Texel centres line up: target texel t covers source [t * scale, (t + 1) * scale).
        const double position = std::clamp((target + 0.5) * scale - 0.5, 0.0, last);
        const double first = std::floor(position);
        taps[target].first = static_cast<UINT>(first);
        taps[target].second = std::min(taps[target].first + 1, sourceSize - 1);
        taps[target].weight = position - first;
    }
    return taps;
}

std::uint32_t Channel(std::uint32_t texel, int shift) {
    return (texel >> shift) & 0xFF;
}

double Lerp(double from, double to, double weight) {
    return from + (to - from) * weight;
}

std::uint32_t BlendLinear(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                          std::uint32_t bottomRight, double across, double down) {
    std::uint32_t blended = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double top = Lerp(Channel(topLeft, shift), Channel(topRight, shift), across);
        const double bottom = Lerp(Channel(bottomLeft, shift), Channel(bottomRight, shift), across);
        // Adding 0.5 before floor rounds halves up, so 12.5 becomes 13. The clamp keeps the value
        // within eight bits, so it cannot spill into the next channel when shifted.
        const double value = std::clamp(std::floor(Lerp(top, bottom, down) + 0.5), 0.0, 255.0);
        blended |= static_cast<std::uint32_t>(value) << shift;
    }
    return blended;
}

// The source texel whose area holds target texel t's centre: floor((t + 0.5) * scale).
UINT PointIndex(UINT target, UINT sourceSize, UINT targetSize) {
    // Doubling both sides of the fraction removes the half, so the index is exact in integers.
    // Reducing 5 to 2 gives 1 * 5 / 4 = 1 and 3 * 5 / 4 = 3. The 64-bit operands keep the product
    // from wrapping at 32 bits.
    const std::uint64_t index = (std::uint64_t{target} * 2 + 1) * sourceSize / (std::uint64_t{targetSize} * 2);
    return static_cast<UINT>(std::min<std::uint64_t>(index, sourceSize - 1));
}

// Orders taps by the first source row they read, as a target's rows do.
bool ReadsEarlierRow(const LinearTap& left, const LinearTap& right) {
    return left.first < right.first;
}

// The indices never decrease, which the binary search in TakeRow depends on.
std::vector<UINT> PointIndices(UINT sourceSize, UINT targetSize) {
    std::vector<UINT> indices(targetSize);
    for (UINT target = 0; target < targetSize; ++target) indices[target] = PointIndex(target, sourceSize, targetSize);
    return indices;
}

std::uint32_t AverageOfFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t average = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sum = Channel(a, shift) + Channel(b, shift) + Channel(c, shift) + Channel(d, shift);
        // Adding 2 before dividing rounds to nearest: a sum of 6 gives 2. The largest sum, 1020,
        // still gives 255, so no channel carries into the next.
        average |= ((sum + 2) / 4) << shift;
    }
    return average;
}

// The texel count must match the stated sides, since callers compute row pointers and indices from
// them without further checks.
bool IsSizeOf(const Image& image) {
    return ImageSizeAllowed(image.width, image.height) &&
           image.texels.size() == std::size_t{image.width} * image.height;
}

}  // namespace

bool ResizeFilterSupported(DWORD filter) {
    return filter == D3DX_DEFAULT || filter == D3DX_FILTER_LINEAR || filter == D3DX_FILTER_POINT ||
           filter == D3DX_FILTER_NONE;
}

// Feeds the source top down through a RowResizer. A side of 0 is refused here, although RowResizer
// itself would read it as "keep the source's". resized is written only by Finish, after the last
// source row has been read, so it stays unchanged on failure and may be the same object as source.
HRESULT ResizeImage(const Image& source, UINT width, UINT height, DWORD filter, Image& resized) {
    if (!ResizeFilterSupported(filter) || !IsSizeOf(source) || !ImageSizeAllowed(width, height))
        return D3DERR_INVALIDCALL;
    try {
        RowResizer resizer(width, height, filter);
        resizer.BeginRows(source.width, source.height);
        for (UINT y = 0; y < source.height; ++y) resizer.TakeRow(y, source.texels.data() + std::size_t{y} * source.width);
        return resizer.Finish(resized);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

RowResizer::RowResizer(UINT width, UINT height, DWORD filter) : width_(width), height_(height), filter_(filter) {}

void RowResizer::BeginRows(UINT width, UINT height) {
    if (width_ == 0) width_ = width;
    if (height_ == 0) height_ = height;
    // Checked after zero sides have been filled in, so a side taken from the source must meet the
    // limits too. BeginRows returns nothing, so the flag carries the refusal to TakeRow and
    // Finish.
    refused_ = !ResizeFilterSupported(filter_) || !ImageSizeAllowed(width_, height_);
    if (refused_) return;
    sourceWidth_ = width;
    result_.width = width_;
    result_.height = height_;
    // The zero fill matters for D3DX_FILTER_NONE, which never writes the texels beyond the source.
    result_.texels.assign(std::size_t{width_} * height_, 0);
    // Equal sizes copy the texels unchanged, whatever the filter.
    copies_ = width == width_ && height == height_;
    if (copies_ || filter_ == D3DX_FILTER_NONE) return;
    if (filter_ == D3DX_FILTER_POINT) {
        pointColumns_ = PointIndices(width, width_);
        pointRows_ = PointIndices(height, height_);
        return;
    }
    columnTaps_ = LinearTaps(width, width_);
    rowTaps_ = LinearTaps(height, height_);
    // Held rows have the source's width, because blending across columns waits until both rows are
    // present.
    for (std::vector<std::uint32_t>& row : heldRows_) row.resize(width);
}

void RowResizer::TakeRow(UINT y, const std::uint32_t* texels) {
    if (refused_) return;
    if (copies_) {
        std::copy_n(texels, width_, &result_.At(0, y));
    } else if (filter_ == D3DX_FILTER_NONE) {
        // The source lies at the top-left corner; the rest stays transparent black.
        if (y < height_) std::copy_n(texels, std::min(sourceWidth_, width_), &result_.At(0, y));
    } else if (filter_ == D3DX_FILTER_POINT) {
        // Finds the run of target rows that sample source row y. Enlarging 2 rows to 4 gives
        // indices 0, 0, 1, 1, so source row 1 fills target rows 2 and 3. When shrinking, the run
        // may be empty and the row is dropped.
        const auto [from, to] = std::equal_range(pointRows_.begin(), pointRows_.end(), y);
        for (auto at = from; at != to; ++at) {
            const auto targetY = static_cast<UINT>(at - pointRows_.begin());
            for (UINT x = 0; x < width_; ++x) result_.At(x, targetY) = texels[pointColumns_[x]];
        }
    } else {
        TakeLinearRow(y, texels);
    }
}

bool RowResizer::Holds(UINT y) const {
    // A slot is reused by every second row, so its index must be compared as well. The initial -1
    // is a signed 64-bit value that no UINT row equals, so an unfilled slot never matches.
    return heldRowIndex_[y & 1] == y;
}

void RowResizer::TakeLinearRow(UINT y, const std::uint32_t* texels) {
    // The row must be copied because the caller's pointer is valid only during this call. It
    // replaces the row two away, leaving its neighbour in the other slot.
    std::copy_n(texels, sourceWidth_, heldRows_[y & 1].data());
    heldRowIndex_[y & 1] = y;
    // The target rows this row completes read it and the one next to it, which came just
    // before: from above when rows come top down, from below when they come bottom up.
    for (const UINT first : {y - 1, y}) {
        // For row 0, y - 1 wraps to the largest UINT, and there is no row above to look up.
        if (first > y) continue;
        const auto [from, to] = std::equal_range(rowTaps_.begin(), rowTaps_.end(), LinearTap{first}, ReadsEarlierRow);
        for (auto tap = from; tap != to; ++tap) {
            // Skips taps whose other row has yet to come. With 4 rows reduced to 2, the taps read
            // rows 0 and 1, then 2 and 3. Top down, rows 1 and 3 complete them; bottom up, rows 2
            // and 0 do. A tap that reads the last row twice is complete as soon as that row
            // arrives.
            if (!Holds(tap->first) || !Holds(tap->second)) continue;
            const std::uint32_t* top = heldRows_[tap->first & 1].data();
            const std::uint32_t* bottom = heldRows_[tap->second & 1].data();
            const auto targetY = static_cast<UINT>(tap - rowTaps_.begin());
            for (UINT x = 0; x < width_; ++x) {
                const LinearTap& column = columnTaps_[x];
                result_.At(x, targetY) = BlendLinear(top[column.first], top[column.second], bottom[column.first],
                                                     bottom[column.second], column.weight, tap->weight);
            }
        }
    }
}

HRESULT RowResizer::Finish(Image& resized) {
    if (refused_) return D3DERR_INVALIDCALL;
    // The texels are moved out, not copied, so the result can be taken only once per BeginRows.
    resized = std::move(result_);
    return D3D_OK;
}

// The longer side decides the count, as the shorter one waits at 1: 5 x 2 goes to 2 x 1 and then 1
// x 1, three levels.
UINT FullMipChainLength(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        ++levels;
    }
    return levels;
}

bool MipFilterSupported(DWORD filter) {
    return filter == D3DX_FILTER_LINEAR || filter == D3DX_FILTER_BOX || filter == D3DX_DEFAULT ||
           filter == D3DX_FILTER_POINT;
}

// The level is built in a local image and moved into below last, so below is untouched on failure
// and may be the same object as above.
HRESULT NextMipLevel(const Image& above, DWORD filter, Image& below) {
    if (!MipFilterSupported(filter) || !IsSizeOf(above)) return D3DERR_INVALIDCALL;
    const bool average = filter != D3DX_FILTER_POINT;
    try {
        Image result;
        result.width = std::max(above.width / 2, 1u);
        result.height = std::max(above.height / 2, 1u);
        result.texels.resize(std::size_t{result.width} * result.height);
        for (UINT y = 0; y < result.height; ++y) {
            const UINT top = std::min(2 * y, above.height - 1);
            // The clamp matters when the side above is 1, where 2 * 0 + 1 would lie outside the
            // image. With a larger odd side the last row or column goes unread: 5 halves to 2,
            // which covers only 0 to 3.
            const UINT bottom = std::min(2 * y + 1, above.height - 1);
            for (UINT x = 0; x < result.width; ++x) {
                const UINT left = std::min(2 * x, above.width - 1);
                const UINT right = std::min(2 * x + 1, above.width - 1);
                result.At(x, y) = average ? AverageOfFour(above.At(left, top), above.At(right, top),
                                                          above.At(left, bottom), above.At(right, bottom))
                                          : above.At(left, top);
            }
        }
        below = std::move(result);
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
