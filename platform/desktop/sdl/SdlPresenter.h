// The SDL desktop's presenter: it shows a full-screen device's frames in an SDL window,
// scaled to the window's actual size, aspect kept, with black bars, and after the first
// only what changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/D3D8Types.h"
#include "platform/desktop/FailureCause.h"
#include "platform/desktop/display/SurfaceConversion.h"
#include "platform/desktop/sdl/PresentPacer.h"
#include "platform/desktop/x11/X11Window.h"
#include "platform/present/Presenter.h"

class WaylandPresenter;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

// How a window's frames reach the screen.
enum class RendererPlan {
    // The driver named in SDL_RENDER_DRIVER, which SDL picks itself.
    UsersDriver,
    // An accelerated renderer when the window's OpenGL is backed by hardware, else
    // the window's own surface.
    AcceleratedWhereHardware,
    // An accelerated renderer whatever backs OpenGL: the window system has no surface
    // of its own, so the software renderer's surface would reach the screen through
    // an OpenGL texture too, one whole-window copy later.
    Accelerated,
    // The window's own surface, which the window system shows as it is.
    Software,
};

// The path to the screen is chosen at the first present, as the plan says. On Wayland
// the compositor scales the frame on a subsurface (WaylandPresenter), the window's own
// surface black below it as the bars, where the compositor offers what that needs and
// the user named no renderer; its frame callbacks pace the frames. On the window's own
// surface the changed region of the frame is scaled (libyuv's bilinear
// scaler) into the surface, converted where the surface's pixels are not the frame's
// (X displays of 16 or 15 bits), and only its rectangles are sent; the bars are
// filled when the surface's size changes. Where SDL gives an X window no surface (30
// bits) the same goes into pixels of the window's visual beside it, sent with Xlib
// (XWindowImage). Through a renderer only the changed rectangles of the
// frame are uploaded to its texture, which the renderer scales. Presents that wait for
// the refresh are kept a refresh apart where the path does not wait itself.
class SdlPresenter final : public IPresenter {
public:
    // xWindow is the X window under the SDL window, 0 on another window system. The
    // desktop's failure words outlive the presenter, which leaves SDL's there.
    SdlPresenter(SDL_Window* window, XWindowId xWindow, RendererPlan plan, FailureCause& cause);
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;
    ~SdlPresenter();

    HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) override;

    // The window system went away (a Wayland compositor ended): later presents fail
    // with D3DERR_DEVICELOST.
    void MarkLost() { lost_ = true; }

    // Whether the window, or the display it was on, is gone.
    bool Lost() const;
    // D3DERR_DEVICELOST for the lost window, with Xlib's words where the X display or
    // window went; a Wayland compositor that ended leaves none.
    HRESULT LostFailure();

    // The window is about to go: later presents fail with D3DERR_DEVICELOST.
    void Detach();

    // The same where the window system can no longer be asked (its display is lost, or
    // the program ends by a signal): what SDL holds for the window is left to the end of
    // the process.
    void Forget();

    // The graphics driver lost the renderer's textures: a new renderer is made at the
    // next present.
    void ReleaseRenderer();

    // The window system lost what the window showed (an exposed window): the next
    // present shows the whole output again.
    void ShowWholeNext();

private:
    // shownWhole: whether the screen shows the frame before whole.
    HRESULT PresentOnSurface(const FrameView& frame, bool shownWhole);
    // The frame to the X window itself, for a depth SDL gives no surface for.
    HRESULT PresentOnXWindow(const FrameView& frame, bool shownWhole);
    HRESULT PresentOnSubsurface(const FrameView& frame, bool waitForRefresh);
    // Shows black on the whole window through the renderer, once per size of the window:
    // the bars around the subsurface, and the commit that moves the subsurface.
    HRESULT PresentBlack();
    // The compositor-scaled path, where the window is on Wayland and it can be made.
    void ChooseSubsurface();
    HRESULT PresentThroughRenderer(const FrameView& frame, bool shownWhole, bool waitForRefresh);
    // After a present that should wait for the refresh, waits out the rest of it where
    // the path did not wait itself.
    void Pace(bool waitForRefresh);
    // The pacer for the window's display's refresh rate.
    void StartPacing();
    // Uploads the frame's changed rectangles to the texture, or the whole frame.
    HRESULT UploadChanged(const FrameView& frame, bool whole);

    // SDL's words for the failure of the call just made, kept with its code.
    HRESULT SdlFailure(HRESULT code);

    // The renderer the plan asks for; SDL itself honours SDL_RENDER_DRIVER where the user
    // set it. An accelerated renderer is asked to wait for the display's refresh.
    SDL_Renderer* MakeRenderer() const;
    HRESULT PrepareRenderer();
    HRESULT PrepareTexture(UINT width, UINT height);
    // Switches the renderer's own wait for the refresh on or off, where it has one.
    void SetRendererWaits(bool wait);

    SDL_Window* window_;
    // The X window under it, 0 on another window system.
    const XWindowId xWindow_;
    bool lost_ = false;
    const RendererPlan plan_;
    // Whether the path is chosen, and whether it is the window's own surface.
    bool pathChosen_ = false;
    bool onSurface_ = false;
    // Where the surface's pixels are not the frame's: their conversion, and the frame
    // scaled to the surface's size in the frame's pixels.
    PixelConversion conversion_ = nullptr;
    std::vector<std::uint32_t> scaled_;
    // The X window's own pixels, where SDL gives the window no surface, and what sends them.
    std::unique_ptr<XWindowImage> xImage_;
    std::vector<std::uint32_t> windowPixels_;
    // The bits per pixel of a surface that no conversion takes, or the X window's depth
    // where SDL gives no surface; 0 otherwise.
    int unsupportedDepth_ = 0;
    std::unique_ptr<WaylandPresenter> wayland_;
    // Whether the screen shows the last frame presented whole; the next frame then
    // need only bring what changed.
    bool shownWhole_ = false;
    // The surface the bars were filled on, at the size and for the frame size they fit.
    bool surfaceLaidOut_ = false;
    SDL_Surface* laidOutSurface_ = nullptr;
    int laidOutWidth_ = 0;
    int laidOutHeight_ = 0;
    UINT laidOutFrameWidth_ = 0;
    UINT laidOutFrameHeight_ = 0;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    UINT textureWidth_ = 0;
    UINT textureHeight_ = 0;
    bool rendererCanWait_ = false;
    bool rendererWaits_ = false;
    PresentPacer pacer_{0};
    FailureCause& cause_;
};
