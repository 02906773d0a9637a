// Turning decoded vertices into covered pixels: triangle set-up with the fill rule and
// culling, and square points. Every covered span is handed to the draw's pipeline and
// grows the target's drawn area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/softgpu/DrawPipeline.h"
#include "platform/present/Presenter.h"
#include "platform/softgpu/VertexDecoding.h"

// Positions are snapped to 1/256 pixel: half- and quarter-pixel positions stay exact,
// and within the guard band every edge product fits in 64 bits.
inline constexpr int SubpixelBits = 8;
inline constexpr std::int64_t SubpixelOne = std::int64_t{1} << SubpixelBits;
// Vertices farther from the origin than this (or not finite) are not drawn: their
// primitive is skipped whole.
inline constexpr float GuardBandLimit = 32768.0f;

// The smallest rectangle that holds every span written since it was last emptied, in
// pixels, right and bottom edges included: what one draw covered.
struct DrawnArea {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool Empty() const { return right < left; }
    void Add(int x, int y, int count) {
        if (Empty()) {
            *this = DrawnArea{x, y, x + count - 1, y};
            return;
        }
        if (x < left) left = x;
        if (x + count - 1 > right) right = x + count - 1;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
    }
    FrameRectangle AsRectangle() const {
        return Empty() ? FrameRectangle{} : FrameRectangle{left, top, right - left + 1, bottom - top + 1};
    }
};

struct RenderTarget {
    std::uint32_t* pixels;
    int width;
    int height;
    int pitchInPixels;
    // Grown by every span that the rasteriser hands to the pipeline.
    DrawnArea* drawn;

    // Shades pixels x .. x + count - 1 of row y through the pipeline, counting them drawn.
    void ShadeSpan(DrawPipeline& pipeline, int x, int y, int count) const {
        drawn->Add(x, y, count);
        pipeline.ShadeSpan(x, y, count, pixels + std::size_t(y) * pitchInPixels + x);
    }
};

// Draws the triangle a, b, c unless it is culled or degenerate. flat supplies the
// colours when shading is flat.
void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& flat,
                  D3DCULL cull, DrawPipeline& pipeline, const RenderTarget& target);
// Draws a strip's two triangles over the corners 0, 1, 2 and 2, 1, 3 as one rectangle,
// each row one span, where they make an axis-aligned rectangle whose corners share one
// rhw and one flat colour and whose fourth corner's attributes lie on the first
// triangle's planes; true then, culled or not. False, having drawn nothing, otherwise.
bool DrawStripRectangle(const RasterVertex (&corners)[4], D3DCULL cull, DrawPipeline& pipeline,
                        const RenderTarget& target);
// Draws a point of the given size: the pixels whose centres lie in the size x size
// square around it, its left and top edges included, so that a point of size 1 covers
// (ceil(x - 0.5), ceil(y - 0.5)).
void DrawPoint(const RasterVertex& vertex, float size, DrawPipeline& pipeline, const RenderTarget& target);
