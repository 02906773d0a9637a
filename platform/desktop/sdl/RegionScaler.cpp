// The changed region's footprint on the output and its scale, through libyuv's bilinear
// scaler, whose clipped scale computes each output pixel as its whole scale does.
#include "platform/desktop/sdl/RegionScaler.h"

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>

namespace {

// The output columns (or rows) [*pFirst, *pLast] that read the frame's columns
// [first, last] when frameSide pixels are scaled to outputSide. A bilinear tap at output
// pixel o reads the frame at (o + 0.5) * frameSide / outputSide - 0.5 and the pixel
// after it; one frame pixel more on each side covers the scaler's rounding.
void OutputSpan(int first, int last, int frameSide, int outputSide, int* pFirst, int* pLast) {
    const double scale = static_cast<double>(outputSide) / frameSide;
    const double from = (first - 2 + 0.5) * scale - 0.5;
    const double to = (last + 2 + 0.5) * scale - 0.5;
    *pFirst = std::max(0, static_cast<int>(std::floor(from)));
    *pLast = std::min(outputSide - 1, static_cast<int>(std::ceil(to)));
}

}  // namespace

FitRectangle ScaledFootprint(const FrameRectangle& changed, UINT frameWidth, UINT frameHeight,
                             const FitRectangle& fit) {
    if (changed.width <= 0 || changed.height <= 0 || fit.width <= 0 || fit.height <= 0 || frameWidth == 0 ||
        frameHeight == 0) {
        return FitRectangle{};
    }
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    OutputSpan(changed.x, changed.x + changed.width - 1, static_cast<int>(frameWidth), fit.width, &left, &right);
    OutputSpan(changed.y, changed.y + changed.height - 1, static_cast<int>(frameHeight), fit.height, &top, &bottom);
    if (right < left || bottom < top) return FitRectangle{};
    return FitRectangle{fit.x + left, fit.y + top, right - left + 1, bottom - top + 1};
}

bool ScaleFrameRegion(const FrameView& frame, const FitRectangle& fit, const FitRectangle& footprint,
                      std::uint32_t* surface, int surfacePitchInPixels) {
    if (footprint.width <= 0 || footprint.height <= 0) return true;
    if (footprint.x < fit.x || footprint.y < fit.y || footprint.x + footprint.width > fit.x + fit.width ||
        footprint.y + footprint.height > fit.y + fit.height) {
        return false;
    }
    // The scaler's destination is the fit's top-left pixel; the clip is relative to it.
    std::uint32_t* fitOrigin = surface + static_cast<std::ptrdiff_t>(fit.y) * surfacePitchInPixels + fit.x;
    return libyuv::ARGBScaleClip(reinterpret_cast<const std::uint8_t*>(frame.pixels),
                                 static_cast<int>(frame.pitchInPixels * sizeof(std::uint32_t)),
                                 static_cast<int>(frame.width), static_cast<int>(frame.height),
                                 reinterpret_cast<std::uint8_t*>(fitOrigin),
                                 static_cast<int>(surfacePitchInPixels * sizeof(std::uint32_t)), fit.width, fit.height,
                                 footprint.x - fit.x, footprint.y - fit.y, footprint.width, footprint.height,
                                 libyuv::kFilterBilinear) == 0;
}
