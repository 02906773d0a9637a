// The SDL desktop's presenter: the device's frame goes into the window's own surface,
// scaled there a changed region at a time, or through an SDL renderer with a streaming
// texture, scaled into the window's actual output size.
#include "platform/desktop/sdl/SdlPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "gfx/ResultCodes.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/display/SurfaceConversion.h"
#include "platform/desktop/display/WindowSystemWatch.h"
#include "platform/desktop/sdl/RegionScaler.h"
#include "platform/desktop/sdl/RendererChoice.h"
#include "platform/desktop/wayland/WaylandPresenter.h"
#include "platform/desktop/x11/X11Window.h"

namespace {

// True when the surface's pixels are 32 bits with red, green and blue in the low three
// bytes and no alpha: the device's X8R8G8B8, which the scaler writes as it is, its top
// byte not meaningful.
bool SurfaceTakesFramePixels(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u && format->Gmask == 0x0000FF00u &&
           format->Bmask == 0x000000FFu && format->Amask == 0 && surface->pitch % 4 == 0;
}

SurfacePixelLayout LayoutOf(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    return SurfacePixelLayout{format->BytesPerPixel, format->Rmask, format->Gmask, format->Bmask};
}

SDL_Rect AsSdlRect(const FitRectangle& rectangle) {
    return SDL_Rect{rectangle.x, rectangle.y, rectangle.width, rectangle.height};
}

}  // namespace

SdlPresenter::SdlPresenter(SDL_Window* window, XWindowId xWindow, RendererPlan plan, FailureCause& cause,
                           std::unique_ptr<WaylandPresenter> subsurface)
    : window_(window), xWindow_(xWindow), plan_(plan), wayland_(std::move(subsurface)), cause_(cause) {}

SdlPresenter::~SdlPresenter() {
    wayland_.reset();
    xImage_.reset();
    ReleaseRenderer();
}

HRESULT SdlPresenter::PresentFrame(const FrameView& frame, UINT presentationInterval) {
    cause_.Clear();
    // Each step may wait on the window system's server; one that stops answering is cut
    // off, and the loss comes back as a lost device. The watch begins before the loss is
    // looked at: after an end signal, a display that went meanwhile is no failure to
    // report, and the process ends by the signal.
    const WindowSystemCall call(WhenConnectionBreaks::CallerReports);
    if (window_ == nullptr) return D3DERR_DEVICELOST;
    if (Lost()) return LostFailure();
    if (!FrameIsWellFormed(frame)) return cause_.Refuse(D3DERR_INVALIDCALL, DesktopRefusal::MalformedFrame);
    if (!pathChosen_) {
        // The window's own surface serves where the plan asks for no renderer and its
        // pixels are the frame's; SDL's software renderer draws on it otherwise.
        SDL_Surface* surface = plan_ == RendererPlan::Software ? SDL_GetWindowSurface(window_) : nullptr;
        conversion_ =
            surface != nullptr && !SurfaceTakesFramePixels(surface) ? ConversionInto(LayoutOf(surface)) : nullptr;
        onSurface_ = surface != nullptr && (SurfaceTakesFramePixels(surface) || conversion_ != nullptr);
        // SDL gives no surface for an X window of a depth it has no format for (30 bits):
        // the frame then goes to the X window itself, converted to its visual's pixels.
        if (plan_ == RendererPlan::Software && surface == nullptr) {
            xImage_ = XWindowImage::Create(window_);
            conversion_ = xImage_ ? ConversionInto(xImage_->Layout()) : nullptr;
            if (conversion_ == nullptr) xImage_.reset();
        }
        // At 24 bits a missing surface has another cause, which SDL words.
        if (plan_ == RendererPlan::Software && !onSurface_ && !xImage_) {
            const int depth = surface != nullptr ? surface->format->BitsPerPixel : XWindowDepth(window_);
            unsupportedDepth_ = surface != nullptr || depth != 24 ? depth : 0;
        }
        pathChosen_ = true;
        StartPacing();
    }
    const bool waitForRefresh = presentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    // Whatever fails, the screen no longer shows the last frame whole.
    const bool shownWhole = shownWhole_;
    shownWhole_ = false;
    if (wayland_) {
        const HRESULT result = PresentOnSubsurface(frame, waitForRefresh);
        if (Lost()) return LostFailure();
        if (result != E_OUTOFMEMORY) return result;
        // No buffer for the frames could be made: the renderer serves from this frame
        // on, for the window's life, and the subsurface goes.
        wayland_.reset();
        surfaceLaidOut_ = false;
        cause_.Clear();
    }
    const HRESULT result = onSurface_ ? PresentOnSurface(frame, shownWhole)
                           : xImage_  ? PresentOnXWindow(frame, shownWhole)
                                      : PresentThroughRenderer(frame, shownWhole, waitForRefresh);
    if (FAILED(result)) return result;
    // The display may have gone while this frame went to it.
    if (Lost()) return LostFailure();
    shownWhole_ = true;
    Pace(waitForRefresh);
    return D3D_OK;
}

std::unique_ptr<WaylandPresenter> SdlPresenter::SubsurfaceOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    std::string why;
    return WaylandPresenter::Create(info.info.wl.display, info.info.wl.surface, &why);
}

HRESULT SdlPresenter::PresentOnSubsurface(const FrameView& frame, bool waitForRefresh) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    std::string why;
    const HRESULT result = wayland_->PresentOnWindow(frame, width, height, waitForRefresh, &why);
    if (FAILED(result) && !why.empty()) return cause_.Fail(result, why.c_str());
    return result;
}

HRESULT SdlPresenter::PresentOnSurface(const FrameView& frame, bool shownWhole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return SdlFailure(E_FAIL);
    const bool direct = SurfaceTakesFramePixels(surface);
    // The surface keeps the format its path was chosen for.
    const bool sameFormat =
        direct ? conversion_ == nullptr : conversion_ != nullptr && ConversionInto(LayoutOf(surface)) == conversion_;
    if (!sameFormat) {
        return cause_.Fail(E_FAIL, "the window's surface changed its pixel format");
    }
    // A new surface, or a frame of another size, has bars of its own to fill.
    const bool layOut = !surfaceLaidOut_ || surface != laidOutSurface_ || surface->w != laidOutWidth_ ||
                        surface->h != laidOutHeight_ || frame.width != laidOutFrameWidth_ ||
                        frame.height != laidOutFrameHeight_;
    const bool whole = layOut || !shownWhole || frame.changed.IsWhole();
    const FitRectangle fit = FitFrame(frame.width, frame.height, surface->w, surface->h);
    // Where the surface's pixels are another format, the frame is scaled beside it and
    // only what was scaled is converted into it.
    if (!direct && layOut) {
        try {
            scaled_.assign(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h), 0);
        } catch (const std::bad_alloc&) {
            surfaceLaidOut_ = false;
            return E_OUTOFMEMORY;
        }
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return SdlFailure(E_FAIL);
    std::uint32_t* target = direct ? static_cast<std::uint32_t*>(surface->pixels) : scaled_.data();
    const int targetPitchInPixels = direct ? surface->pitch / 4 : surface->w;
    SDL_Rect sent[FrameRegion::MostRectangles];
    int sentCount = 0;
    if (layOut) surfaceLaidOut_ = false;
    const bool filled = !layOut || SDL_FillRect(surface, nullptr, 0) == 0;
    bool scaled = filled;
    const auto scale = [&](const FitRectangle& area) {
        scaled = scaled && ScaleFrameRegion(frame, fit, area, target, targetPitchInPixels) &&
                 (direct || ConvertArea(conversion_, scaled_.data(), surface->w, area,
                                        static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
                                        surface->format->BytesPerPixel));
        sent[sentCount++] = AsSdlRect(area);
    };
    if (filled && whole) {
        scale(fit);
    } else if (filled) {
        for (const FrameRectangle& changed : frame.changed) {
            const FitRectangle footprint =
                ScaledFootprint(ClippedToFrame(changed, frame), frame.width, frame.height, fit);
            if (footprint.width > 0 && footprint.height > 0) scale(footprint);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!filled) return SdlFailure(E_FAIL);
    if (!scaled) return cause_.Fail(E_FAIL, "the frame could not be scaled into the window's surface");
    if (layOut) {
        if (SDL_UpdateWindowSurface(window_) != 0) return SdlFailure(E_FAIL);
        surfaceLaidOut_ = true;
        laidOutSurface_ = surface;
        laidOutWidth_ = surface->w;
        laidOutHeight_ = surface->h;
        laidOutFrameWidth_ = frame.width;
        laidOutFrameHeight_ = frame.height;
    } else if (sentCount > 0 && SDL_UpdateWindowSurfaceRects(window_, sent, sentCount) != 0) {
        return SdlFailure(E_FAIL);
    }
    return D3D_OK;
}

HRESULT SdlPresenter::PresentOnXWindow(const FrameView& frame, bool shownWhole) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const FitRectangle fit = FitFrame(frame.width, frame.height, width, height);
    if (fit.width <= 0 || fit.height <= 0) return cause_.Fail(E_FAIL, "the window has no area to show the frame in");
    // A window or a frame of another size has bars of its own: the whole window is sent.
    const bool layOut = !surfaceLaidOut_ || width != laidOutWidth_ || height != laidOutHeight_ ||
                        frame.width != laidOutFrameWidth_ || frame.height != laidOutFrameHeight_;
    const bool whole = layOut || !shownWhole || frame.changed.IsWhole();
    const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (layOut) {
        surfaceLaidOut_ = false;
        try {
            scaled_.assign(pixelCount, 0);
            windowPixels_.assign(pixelCount, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    FitRectangle sent[FrameRegion::MostRectangles];
    int sentCount = 0;
    bool scaled = true;
    const auto scale = [&](const FitRectangle& area) {
        scaled = scaled && ScaleFrameRegion(frame, fit, area, scaled_.data(), width) &&
                 ConvertArea(conversion_, scaled_.data(), width, area,
                             reinterpret_cast<std::uint8_t*>(windowPixels_.data()), width * 4, 4);
        sent[sentCount++] = area;
    };
    if (whole) {
        scale(fit);
    } else {
        for (const FrameRectangle& changed : frame.changed) {
            const FitRectangle footprint =
                ScaledFootprint(ClippedToFrame(changed, frame), frame.width, frame.height, fit);
            if (footprint.width > 0 && footprint.height > 0) scale(footprint);
        }
    }
    if (!scaled) return cause_.Fail(E_FAIL, "the frame could not be scaled into the window's pixels");
    if (layOut) {
        sentCount = 1;
        sent[0] = FitRectangle{0, 0, width, height};
    }
    for (int index = 0; index < sentCount; ++index) {
        if (!xImage_->Put(windowPixels_.data(), width, height, sent[index])) {
            return cause_.Fail(E_OUTOFMEMORY, "cannot make an image of the window's pixels");
        }
    }
    xImage_->Flush();
    if (layOut) {
        surfaceLaidOut_ = true;
        laidOutWidth_ = width;
        laidOutHeight_ = height;
        laidOutFrameWidth_ = frame.width;
        laidOutFrameHeight_ = frame.height;
    }
    return D3D_OK;
}

void SdlPresenter::Pace(bool waitForRefresh) {
    if (waitForRefresh) {
        std::this_thread::sleep_for(pacer_.DelayAfterPresent(PresentPacer::Clock::now()));
    } else {
        // The intervals measured so far no longer tell whether the path waits.
        pacer_.Restart();
    }
}

void SdlPresenter::StartPacing() {
    int refreshRate = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) refreshRate = mode.refresh_rate;
    pacer_ = PresentPacer(refreshRate);
}

bool SdlPresenter::Lost() const {
    return lost_ || (wayland_ && wayland_->Lost()) || (xWindow_ != 0 && XWindowLost(xWindow_));
}

void SdlPresenter::ShowWholeNext() {
    shownWhole_ = false;
    surfaceLaidOut_ = false;
    if (wayland_) wayland_->ShowWholeNext();
}

void SdlPresenter::Detach() {
    wayland_.reset();
    xImage_.reset();
    ReleaseRenderer();
    window_ = nullptr;
}

void SdlPresenter::Forget() {
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

HRESULT SdlPresenter::SdlFailure(HRESULT code) {
    const char* words = SDL_GetError();
    // SDL words every failed allocation so (SDL_OutOfMemory).
    if (std::strcmp(words, "Out of memory") == 0) code = E_OUTOFMEMORY;
    return cause_.Fail(code, words);
}

HRESULT SdlPresenter::LostFailure() {
    if (xWindow_ != 0 && XWindowLost(xWindow_)) return cause_.Fail(D3DERR_DEVICELOST, XLossWords(xWindow_));
    return D3DERR_DEVICELOST;
}
