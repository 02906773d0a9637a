// Scales a frame to fit an output with its aspect kept, checks a frame's shape, clips a
// rectangle to it and keeps its changed region.
#include "platform/desktop/FrameFit.h"

#include <algorithm>
#include <cstdint>

namespace {

// numerator / denominator to the nearest whole number; both are positive.
std::int64_t DivideRounded(std::int64_t numerator, std::int64_t denominator) {
    // Half the denominator is added before the truncating division, so a half rounds up: 7 / 2
    // becomes (7 + 1) / 2 = 4.
    return (numerator + denominator / 2) / denominator;
}

}  // namespace

bool FrameIsWellFormed(const FrameView& frame) {
    // The side limit also keeps the later casts to int in range and holds a packed copy to 16384 *
    // 16384 = 2^28 pixels.
    return frame.pixels != nullptr && frame.width > 0 && frame.height > 0 && frame.width <= LargestFrameSide &&
           frame.height <= LargestFrameSide && frame.pitchInPixels >= frame.width &&
           frame.pitchInPixels <= LargestFrameSide;
}

FitRectangle FitFrame(UINT frameWidth, UINT frameHeight, int outputWidth, int outputHeight) {
    if (frameWidth == 0 || frameHeight == 0 || outputWidth <= 0 || outputHeight <= 0) return FitRectangle{};
    // The products below are taken in 64 bits, since two 32-bit sides multiplied can overflow an
    // int.
    const std::int64_t frameW = frameWidth;
    const std::int64_t frameH = frameHeight;
    const std::int64_t outW = outputWidth;
    const std::int64_t outH = outputHeight;
    FitRectangle fit;
    // Compare the aspects by cross-multiplying, so that no rounding decides the side.
    if (outW * frameH <= outH * frameW) {
        fit.width = outputWidth;
        fit.height = static_cast<int>(DivideRounded(outW * frameH, frameW));
    } else {
        // The output is wider than the frame's aspect, so the bars go left and right. A 640x480
        // frame on 1920x1080 gets height 1080, width 1080 * 640 / 480 = 1440 and x = 240.
        fit.height = outputHeight;
        fit.width = static_cast<int>(DivideRounded(outH * frameW, frameH));
    }
    // Neither side exceeds the output, so the offsets are never negative; an odd spare pixel goes
    // to the right or bottom bar.
    fit.x = (outputWidth - fit.width) / 2;
    fit.y = (outputHeight - fit.height) / 2;
    return fit;
}

FrameRectangle ClippedToFrame(const FrameRectangle& rectangle, const FrameView& frame) {
    const int left = std::max(rectangle.x, 0);
    const int top = std::max(rectangle.y, 0);
    const int right = std::min(rectangle.x + rectangle.width, static_cast<int>(frame.width));
    const int bottom = std::min(rectangle.y + rectangle.height, static_cast<int>(frame.height));
    // A rectangle wholly outside gives zero sides, for which the copy loop in KeepChangedRegion
    // runs no rows.
    if (right <= left || bottom <= top) return FrameRectangle{};
    return FrameRectangle{left, top, right - left, bottom - top};
}

void KeepChangedRegion(const FrameView& frame, bool whole, std::uint32_t* kept) {
    const auto keep = [&](const FrameRectangle& part) {
        for (int row = part.y; row < part.y + part.height; ++row) {
            // The source advances by its pitch and the copy by the width, because only the kept
            // frame is packed.
            const std::uint32_t* source = frame.pixels + static_cast<std::size_t>(row) * frame.pitchInPixels + part.x;
            std::copy(source, source + part.width, kept + static_cast<std::size_t>(row) * frame.width + part.x);
        }
    };
    if (whole) {
        keep(FrameRectangle{0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height)});
        return;
    }
    for (const FrameRectangle& part : frame.changed) keep(ClippedToFrame(part, frame));
}
