// The Wayland presenter: the compositor scales the frame. The frame goes whole-sized into
// shared-memory buffers on a subsurface of the window, whose viewport the compositor
// scales to the fitted rectangle; only the changed region is copied and damaged, and the
// compositor's frame callback releases the next frame.
#pragma once

#include <memory>
#include <string>

#include "gfx/D3D8Types.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/wayland/WaylandWait.h"
#include "platform/present/Presenter.h"

struct wl_display;
struct wl_surface;

class WaylandPresenter {
public:
    // The subsurface of `window` (the window's own surface), with its objects on an
    // event queue of their own, so that the window's events stay its owner's. Null, with one
    // line in *pWhy, when the compositor offers no viewporter or subcompositor or does
    // not answer within moments: the window's frames then take another path.
    static std::unique_ptr<WaylandPresenter> Create(wl_display* display, wl_surface* window, std::string* pWhy);

    WaylandPresenter(const WaylandPresenter&) = delete;
    WaylandPresenter& operator=(const WaylandPresenter&) = delete;
    ~WaylandPresenter();

    // Shows the frame fitted to the window (windowWidth × windowHeight, its size in
    // surface units), aspect kept, black around it. Where the window's size or the
    // frame's differs from the last present's, the subsurface is first placed anew and
    // the window's black committed, which moves it. With waitForRefresh the compositor's
    // frame callback for the frame before is awaited first (up to a second; then a round
    // trip of up to five tells a compositor that holds frames of a hidden window from one
    // that is gone). An end signal ends the wait at once and the frame is dropped.
    // D3DERR_DEVICELOST once the compositor is gone; E_OUTOFMEMORY when no buffer can be
    // made, E_FAIL for a window of no area (both with *pWhy).
    HRESULT PresentOnWindow(const FrameView& frame, int windowWidth, int windowHeight, bool waitForRefresh,
                            std::string* pWhy);

    // The window's surface lost what it showed (it was unmapped): the next present lays
    // the frame out anew and sends it whole.
    void ForgetLayout();

    // The compositor's connection broke or stopped answering.
    bool Lost() const { return lost_; }

    // The next frame is sent and damaged whole.
    void ShowWholeNext() { shownWhole_ = false; }

    // The objects on the presenter's queue, and a buffer of the frames; public for the
    // compositor's callbacks.
    struct Globals;
    struct Buffer;

private:
    WaylandPresenter(wl_display* display, wl_surface* window);
    // Puts the subsurface over `fit` (window coordinates), scaled there and opaque; the
    // window's next commit moves it, and the next frame comes whole. False when `fit` is
    // empty or its region cannot be made.
    bool Place(const FitRectangle& fit);
    // Shows black on the whole window and commits it, which moves the subsurface where
    // Place put it: the bars around the frame.
    HRESULT ShowBlackWindow(int width, int height, std::string* pWhy);
    // Shows the frame where Place put it, as PresentOnWindow describes.
    HRESULT PresentFrame(const FrameView& frame, bool waitForRefresh, std::string* pWhy);
    // A round trip to the compositor, up to the deadline of an answer.
    WaylandWaited RoundTrip();
    // Awaits the frame callback of the frame before, as PresentOnWindow describes.
    WaylandWaited AwaitFrameCallback();
    // A buffer the compositor does not hold, made or awaited as needed; null when none.
    Buffer* FreeBuffer(UINT width, UINT height, std::string* pWhy);
    bool MakeBuffers(UINT width, UINT height, std::string* pWhy);
    void ReleaseBuffers();
    // Marks the compositor lost and gives D3DERR_DEVICELOST.
    HRESULT LostDevice();

    wl_display* const display_;
    // The window's own surface, SDL's, which shows only the black below the subsurface.
    wl_surface* const window_;
    int blackWidth_ = 0;
    int blackHeight_ = 0;
    std::unique_ptr<Globals> globals_;
    std::unique_ptr<Buffer[]> buffers_;
    int bufferCount_ = 0;
    int madeBuffers_ = 0;
    UINT bufferWidth_ = 0;
    UINT bufferHeight_ = 0;
    FitRectangle placed_{};
    // The window's and the frame's sizes the last layout was for, while it stands.
    bool laidOut_ = false;
    int laidOutWidth_ = 0;
    int laidOutHeight_ = 0;
    UINT laidOutFrameWidth_ = 0;
    UINT laidOutFrameHeight_ = 0;
    // Whether the compositor shows the last frame whole; the next then brings only what
    // changed.
    bool shownWhole_ = false;
    bool lost_ = false;
};
