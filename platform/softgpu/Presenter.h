// Where a full-screen software device shows its frames. The device hands its front
// buffer to the presenter of its window at every Present; the desktop services
// implement presenters for their windows, and tests use frames kept in memory.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/D3D8Types.h"

// A rectangle of a frame, in its pixels.
struct FrameRectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const FrameRectangle&) const = default;
};

// A finished frame: X8R8G8B8 pixels (the top byte is not meaningful), row 0 the top
// row. Valid only during the PresentFrame call.
struct FrameView {
    const std::uint32_t* pixels = nullptr;
    UINT width = 0;
    UINT height = 0;
    UINT pitchInPixels = 0;
};

class IPresenter {
public:
    // Shows the frame. presentationInterval is the device's
    // FullScreen_PresentationInterval: D3DPRESENT_INTERVAL_DEFAULT and _ONE wait for
    // the display's refresh where it has one, _IMMEDIATE does not. A failure code
    // (D3DERR_DEVICELOST when the display is gone) becomes Present's result.
    virtual HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) = 0;

    // Shows the finished frame in `buffer`: width x height pixels, rows packed, as the
    // device draws them. A presenter that keeps what it shows may take the buffer itself
    // instead of copying it; it then gives back in its place a buffer of the same size
    // (never null), and the device draws the next frame there. It sets gaveBackOwn when
    // that is the buffer the same owner handed it at its previous present, whose pixels
    // the owner still knows; any other buffer's pixels are unknown to the owner. Without
    // that, the frame is shown as PresentFrame shows it and the buffer stays the owner's.
    virtual HRESULT PresentBuffer(const void* owner, std::unique_ptr<std::uint32_t[]>& buffer, UINT width, UINT height,
                                  UINT presentationInterval, bool& gaveBackOwn) {
        (void)owner;
        gaveBackOwn = false;
        return PresentFrame(FrameView{buffer.get(), width, height, width}, presentationInterval);
    }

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
