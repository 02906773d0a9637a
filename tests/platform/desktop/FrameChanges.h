// The changes between two 640 x 480 frames that a presenter of only what changed must
// show as a present of the whole frame would: the square, the light's point (where it
// was and where it is), both, a point at the frame's corner, and nothing. Frames of
// noise, so that any pixel a partial present misses shows.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/present/Presenter.h"

inline constexpr UINT ChangedFrameWidth = 640;
inline constexpr UINT ChangedFrameHeight = 480;

struct FrameChange {
    const char* name;
    std::vector<FrameRectangle> changed;
};

inline std::vector<FrameChange> FrameChanges() {
    const FrameRectangle square{192, 112, 256, 256};
    const FrameRectangle oldPoint{518, 238, 3, 3};
    const FrameRectangle newPoint{519, 240, 3, 3};
    const FrameRectangle cornerPoint{637, 0, 3, 3};
    return {
        {"the square", {square}},
        {"the point", {oldPoint, newPoint}},
        {"the square and the point", {square, oldPoint, newPoint}},
        {"a point at the frame's corner", {cornerPoint}},
        {"nothing", {}},
    };
}

inline std::vector<std::uint32_t> NoiseFrame(unsigned seed) {
    std::vector<std::uint32_t> pixels(std::size_t{ChangedFrameWidth} * ChangedFrameHeight);
    std::mt19937 random(seed);
    for (std::uint32_t& pixel : pixels) pixel = random() & 0x00FFFFFF;
    return pixels;
}

// Writes the pixels of `from` into `frame` where the change lies, and gives the change
// as the device's region.
inline FrameRegion ApplyChange(const FrameChange& change, const std::vector<std::uint32_t>& from,
                               std::vector<std::uint32_t>& frame) {
    FrameRegion region = FrameRegion::None();
    for (const FrameRectangle& part : change.changed) {
        region.Add(part);
        for (int y = part.y; y < part.y + part.height; ++y) {
            for (int x = part.x; x < part.x + part.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * ChangedFrameWidth + x;
                frame[at] = from[at];
            }
        }
    }
    return region;
}
