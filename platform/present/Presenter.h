// Where a full-screen software device shows its frames. At every Present the device
// hands the presenter of its window its finished buffer, to be read in place, with the
// region where it differs from the frame presented before; the desktop services
// implement presenters for their windows, and tests use frames kept in memory.
#pragma once

#include <cstdint>

#include "gfx/D3D8Types.h"

// A rectangle of a frame, in its pixels.
struct FrameRectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(const FrameRectangle& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
    // The smallest rectangle that holds both.
    FrameRectangle Union(const FrameRectangle& other) const {
        const int left = x < other.x ? x : other.x;
        const int top = y < other.y ? y : other.y;
        const int right = x + width > other.x + other.width ? x + width : other.x + other.width;
        const int bottom = y + height > other.y + other.height ? y + height : other.y + other.height;
        return FrameRectangle{left, top, right - left, bottom - top};
    }
    bool operator==(const FrameRectangle&) const = default;
};

// A part of a frame: a few rectangles, or the whole frame. As a frame's changed region,
// where it differs from the frame presented before it, whole when that is unknown (the
// first frame, a frame after a failed present, a buffer whose contents were lost): a
// presenter that shows only the rectangles shows the frame whole, provided it showed
// the frame before whole.
class FrameRegion {
public:
    static constexpr int MostRectangles = 8;

    // The whole frame.
    static FrameRegion Whole() { return FrameRegion(true); }
    // Nothing yet; rectangles are added to it.
    static FrameRegion None() { return FrameRegion(false); }

    bool IsWhole() const { return whole_; }
    int Count() const { return count_; }
    const FrameRectangle* begin() const { return rectangles_; }
    const FrameRectangle* end() const { return rectangles_ + count_; }

    // Adds a rectangle. One inside another is kept once; past MostRectangles the last
    // one grows to hold the new one too. Nothing changes for an empty rectangle or a
    // whole region.
    void Add(const FrameRectangle& rectangle) {
        if (whole_ || rectangle.Empty()) return;
        for (int index = 0; index < count_; ++index) {
            if (rectangles_[index].Contains(rectangle)) return;
            if (rectangle.Contains(rectangles_[index])) {
                rectangles_[index] = rectangle;
                return;
            }
        }
        if (count_ < MostRectangles) {
            rectangles_[count_++] = rectangle;
            return;
        }
        rectangles_[count_ - 1] = rectangles_[count_ - 1].Union(rectangle);
    }

private:
    explicit FrameRegion(bool whole) : whole_(whole) {}

    bool whole_;
    int count_ = 0;
    FrameRectangle rectangles_[MostRectangles];
};

// A finished frame: X8R8G8B8 pixels (the top byte is not meaningful), row 0 the top
// row, and where it changed. Valid only during the PresentFrame call.
struct FrameView {
    const std::uint32_t* pixels = nullptr;
    UINT width = 0;
    UINT height = 0;
    UINT pitchInPixels = 0;
    FrameRegion changed = FrameRegion::Whole();
};

class IPresenter {
public:
    // Shows the frame. presentationInterval is the device's
    // FullScreen_PresentationInterval: D3DPRESENT_INTERVAL_DEFAULT and _ONE wait for
    // the display's refresh where it has one, _IMMEDIATE does not. A failure code
    // (D3DERR_DEVICELOST when the display is gone) becomes Present's result, and the
    // next frame comes whole.
    virtual HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) = 0;

protected:
    ~IPresenter() = default;
};

class IPresenterSource {
public:
    // The presenter of a window of this desktop, or null when the window is not one of
    // its own. A device keeps the pointer for its whole life.
    virtual IPresenter* PresenterForWindow(HWND window) = 0;

protected:
    ~IPresenterSource() = default;
};
