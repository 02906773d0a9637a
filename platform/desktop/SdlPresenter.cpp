// The SDL desktop's presenter: the device's frame goes through an SDL renderer with a
// streaming texture, scaled into the window's actual output size.
#include "platform/desktop/SdlPresenter.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <thread>

#include "gfx/ResultCodes.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/RendererChoice.h"
#include "platform/desktop/X11Window.h"

namespace {

// True when the window's OpenGL is backed by hardware. A context is made on the window
// for the question and let go again; an accelerated renderer makes its own.
bool OpenGlIsHardware(SDL_Window* window) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
    const bool hardware = name != nullptr && !OpenGlRendererIsSoftware(reinterpret_cast<const char*>(name));
    SDL_GL_DeleteContext(context);
    return hardware;
}

}  // namespace

SdlPresenter::SdlPresenter(SDL_Window* window, XWindowId xWindow, RendererPlan plan, FailureCause& cause)
    : window_(window), xWindow_(xWindow), plan_(plan), cause_(cause) {}

SdlPresenter::~SdlPresenter() {
    ReleaseRenderer();
}

HRESULT SdlPresenter::PresentFrame(const FrameView& frame, UINT presentationInterval) {
    cause_.Clear();
    if (window_ == nullptr) return D3DERR_DEVICELOST;
    if (Lost()) return LostFailure();
    if (!FrameIsWellFormed(frame)) return D3DERR_INVALIDCALL;
    HRESULT result = PrepareRenderer();
    if (FAILED(result)) return result;
    result = PrepareTexture(frame.width, frame.height);
    if (FAILED(result)) return result;
    const int pitchInBytes = static_cast<int>(frame.pitchInPixels * sizeof(std::uint32_t));
    if (SDL_UpdateTexture(texture_, nullptr, frame.pixels, pitchInBytes) != 0) return SdlFailure(E_FAIL);

    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return SdlFailure(E_FAIL);
    const FitRectangle fit = FitFrame(frame.width, frame.height, outputWidth, outputHeight);
    // Clearing the whole output measured cheaper than filling only the bars beside
    // the frame with SDL's software renderer.
    if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0) return SdlFailure(E_FAIL);
    if (SDL_RenderClear(renderer_) != 0) return SdlFailure(E_FAIL);
    if (fit.width > 0 && fit.height > 0) {
        const SDL_Rect destination{fit.x, fit.y, fit.width, fit.height};
        if (SDL_RenderCopy(renderer_, texture_, nullptr, &destination) != 0) return SdlFailure(E_FAIL);
    }

    const bool waitForRefresh = presentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    SetRendererWaits(waitForRefresh);
    SDL_RenderPresent(renderer_);
    // The display may have gone while this frame went to it.
    if (Lost()) return LostFailure();
    if (waitForRefresh) {
        std::this_thread::sleep_for(pacer_.DelayAfterPresent(PresentPacer::Clock::now()));
    } else {
        // The intervals measured so far no longer tell whether the renderer waits.
        pacer_.Restart();
    }
    return D3D_OK;
}

bool SdlPresenter::Lost() const {
    return lost_ || (xWindow_ != 0 && XWindowLost(xWindow_));
}

void SdlPresenter::Detach() {
    ReleaseRenderer();
    window_ = nullptr;
}

void SdlPresenter::ReleaseRenderer() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureWidth_ = 0;
    textureHeight_ = 0;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

HRESULT SdlPresenter::SdlFailure(HRESULT code) {
    return cause_.Fail(code, SDL_GetError());
}

HRESULT SdlPresenter::LostFailure() {
    if (xWindow_ != 0 && XWindowLost(xWindow_)) return cause_.Fail(D3DERR_DEVICELOST, XLossWords(xWindow_));
    return D3DERR_DEVICELOST;
}

SDL_Renderer* SdlPresenter::MakeRenderer() const {
    if (plan_ == RendererPlan::UsersDriver) {
        SDL_Renderer* made = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        return made != nullptr ? made : SDL_CreateRenderer(window_, -1, 0);
    }
    if (plan_ == RendererPlan::Accelerated ||
        (plan_ == RendererPlan::AcceleratedWhereHardware && OpenGlIsHardware(window_))) {
        SDL_Renderer* made = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (made == nullptr) made = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (made != nullptr) return made;
    }
    return SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
}

HRESULT SdlPresenter::PrepareRenderer() {
    if (renderer_ != nullptr) return D3D_OK;
    renderer_ = MakeRenderer();
    if (renderer_ == nullptr) return SdlFailure(E_FAIL);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) {
        const HRESULT failed = SdlFailure(E_FAIL);
        ReleaseRenderer();
        return failed;
    }
    // What the renderer says about its wait only tells whether it can be switched;
    // the pacer measures whether it really waits.
    rendererCanWait_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    rendererWaits_ = rendererCanWait_;

    int refreshRate = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) refreshRate = mode.refresh_rate;
    pacer_ = PresentPacer(refreshRate);
    return D3D_OK;
}

HRESULT SdlPresenter::PrepareTexture(UINT width, UINT height) {
    if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height) return D3D_OK;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // RGB888 is SDL's name for 32-bit pixels with red, green, blue in the low three
    // bytes and an unused top byte: the device's X8R8G8B8 as it is.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 static_cast<int>(width), static_cast<int>(height));
    textureWidth_ = 0;
    textureHeight_ = 0;
    if (texture_ == nullptr) return SdlFailure(E_OUTOFMEMORY);
    if (SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0 ||
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear) != 0) {
        const HRESULT failed = SdlFailure(E_FAIL);
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        return failed;
    }
    textureWidth_ = width;
    textureHeight_ = height;
    return D3D_OK;
}

void SdlPresenter::SetRendererWaits(bool wait) {
    if (!rendererCanWait_ || rendererWaits_ == wait) return;
    if (SDL_RenderSetVSync(renderer_, wait ? 1 : 0) == 0) {
        rendererWaits_ = wait;
    } else {
        // Whatever the renderer now does, the pacer measures it.
        rendererCanWait_ = false;
        rendererWaits_ = false;
    }
}
