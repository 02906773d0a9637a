// Resizing (linear, point, none) and the 2 x 2 mip reduction, on A8R8G8B8 images.
#include "platform/imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "gfx/D3DX8.h"
#include "gfx/ResultCodes.h"

namespace {

// Where a linear sample along one axis reads: two neighbouring source texels and the
// weight of the second.
struct LinearTap {
    UINT first = 0;
    UINT second = 0;
    double weight = 0.0;
};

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
        const double value = std::clamp(std::floor(Lerp(top, bottom, down) + 0.5), 0.0, 255.0);
        blended |= static_cast<std::uint32_t>(value) << shift;
    }
    return blended;
}

void ResizeLinear(const Image& source, Image& resized) {
    const std::vector<LinearTap> columns = LinearTaps(source.width, resized.width);
    const std::vector<LinearTap> rows = LinearTaps(source.height, resized.height);
    for (UINT y = 0; y < resized.height; ++y) {
        const LinearTap& row = rows[y];
        for (UINT x = 0; x < resized.width; ++x) {
            const LinearTap& column = columns[x];
            resized.At(x, y) = BlendLinear(source.At(column.first, row.first), source.At(column.second, row.first),
                                           source.At(column.first, row.second), source.At(column.second, row.second),
                                           column.weight, row.weight);
        }
    }
}

// The source texel whose area holds target texel t's centre: floor((t + 0.5) * scale).
UINT PointIndex(UINT target, UINT sourceSize, UINT targetSize) {
    const std::uint64_t index = (std::uint64_t{target} * 2 + 1) * sourceSize / (std::uint64_t{targetSize} * 2);
    return static_cast<UINT>(std::min<std::uint64_t>(index, sourceSize - 1));
}

void ResizePoint(const Image& source, Image& resized) {
    for (UINT y = 0; y < resized.height; ++y) {
        const UINT sourceY = PointIndex(y, source.height, resized.height);
        for (UINT x = 0; x < resized.width; ++x) {
            resized.At(x, y) = source.At(PointIndex(x, source.width, resized.width), sourceY);
        }
    }
}

void PlaceUnscaled(const Image& source, Image& resized) {
    const UINT width = std::min(source.width, resized.width);
    const UINT height = std::min(source.height, resized.height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) resized.At(x, y) = source.At(x, y);
    }
}

std::uint32_t AverageOfFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t average = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sum = Channel(a, shift) + Channel(b, shift) + Channel(c, shift) + Channel(d, shift);
        average |= ((sum + 2) / 4) << shift;
    }
    return average;
}

bool IsSizeOf(const Image& image) {
    return ImageSizeAllowed(image.width, image.height) &&
           image.texels.size() == std::size_t{image.width} * image.height;
}

}  // namespace

bool ResizeFilterSupported(DWORD filter) {
    return filter == D3DX_DEFAULT || filter == D3DX_FILTER_LINEAR || filter == D3DX_FILTER_POINT ||
           filter == D3DX_FILTER_NONE;
}

HRESULT ResizeImage(const Image& source, UINT width, UINT height, DWORD filter, Image& resized) {
    if (!ResizeFilterSupported(filter) || !IsSizeOf(source) || !ImageSizeAllowed(width, height))
        return D3DERR_INVALIDCALL;
    try {
        if (source.width == width && source.height == height) {
            resized = source;
            return D3D_OK;
        }
        Image result;
        result.width = width;
        result.height = height;
        result.texels.assign(std::size_t{width} * height, 0);
        if (filter == D3DX_FILTER_POINT) {
            ResizePoint(source, result);
        } else if (filter == D3DX_FILTER_NONE) {
            PlaceUnscaled(source, result);
        } else {
            ResizeLinear(source, result);
        }
        resized = std::move(result);
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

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
