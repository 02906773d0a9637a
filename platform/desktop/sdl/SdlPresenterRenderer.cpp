// The SDL presenter's renderer path: the frame uploaded into a streaming texture of
// SDL's renderer, which scales it to the fitted rectangle with black around it. It
// serves where neither the window's own surface nor a Wayland subsurface does.
#include <SDL.h>
#include <SDL_opengl.h>

#include <string>

#include "gfx/ResultCodes.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/sdl/RendererChoice.h"
#include "platform/desktop/sdl/SdlPresenter.h"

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

HRESULT SdlPresenter::PresentThroughRenderer(const FrameView& frame, bool shownWhole, bool waitForRefresh) {
    HRESULT result = PrepareRenderer();
    if (FAILED(result)) return result;
    const bool madeTexture = texture_ == nullptr || textureWidth_ != frame.width || textureHeight_ != frame.height;
    result = PrepareTexture(frame.width, frame.height);
    if (FAILED(result)) return result;
    result = UploadChanged(frame, madeTexture || !shownWhole || frame.changed.IsWhole());
    if (FAILED(result)) return result;

    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return SdlFailure(E_FAIL);
    const FitRectangle fit = FitFrame(frame.width, frame.height, outputWidth, outputHeight);
    // A renderer's output is drawn anew at every present: what it showed before is gone.
    if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0) return SdlFailure(E_FAIL);
    if (SDL_RenderClear(renderer_) != 0) return SdlFailure(E_FAIL);
    if (fit.width > 0 && fit.height > 0) {
        const SDL_Rect destination{fit.x, fit.y, fit.width, fit.height};
        if (SDL_RenderCopy(renderer_, texture_, nullptr, &destination) != 0) return SdlFailure(E_FAIL);
    }
    SetRendererWaits(waitForRefresh);
    SDL_RenderPresent(renderer_);
    return D3D_OK;
}

HRESULT SdlPresenter::UploadChanged(const FrameView& frame, bool whole) {
    const int pitchInBytes = static_cast<int>(frame.pitchInPixels * sizeof(std::uint32_t));
    if (whole) {
        if (SDL_UpdateTexture(texture_, nullptr, frame.pixels, pitchInBytes) != 0) return SdlFailure(E_FAIL);
        return D3D_OK;
    }
    for (const FrameRectangle& changed : frame.changed) {
        const FrameRectangle part = ClippedToFrame(changed, frame);
        if (part.Empty()) continue;
        const SDL_Rect area{part.x, part.y, part.width, part.height};
        const std::uint32_t* first = frame.pixels + std::size_t(part.y) * frame.pitchInPixels + part.x;
        if (SDL_UpdateTexture(texture_, &area, first, pitchInBytes) != 0) return SdlFailure(E_FAIL);
    }
    return D3D_OK;
}

void SdlPresenter::ReleaseRenderer() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureWidth_ = 0;
    textureHeight_ = 0;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // Black shows again through the next renderer.
    surfaceLaidOut_ = false;
}

SDL_Renderer* SdlPresenter::MakeRenderer() const {
    if (plan_ == RendererPlan::UsersDriver) {
        SDL_Renderer* made = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        return made != nullptr ? made : SDL_CreateRenderer(window_, -1, 0);
    }
    // A window planned for a subsurface comes here only where the subsurface failed.
    if (plan_ == RendererPlan::Accelerated || plan_ == RendererPlan::Subsurface ||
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
    if (renderer_ == nullptr && unsupportedDepth_ != 0) {
        // Neither the surface nor SDL's renderer takes the display's pixels.
        const std::string words =
            "this display depth (" + std::to_string(unsupportedDepth_) + " bits) is not supported";
        return cause_.Fail(E_FAIL, words.c_str());
    }
    if (renderer_ == nullptr) {
        // SDL's software renderer draws on the window's surface. Where that surface
        // cannot be made (no memory for it), SDL only says that no renderer matched: asked
        // for the surface itself, SDL puts the surface's own failure in its place, and a
        // surface that can be made leaves the renderer's words as they are.
        if (plan_ == RendererPlan::Software) static_cast<void>(SDL_GetWindowSurface(window_));
        return SdlFailure(E_FAIL);
    }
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
    StartPacing();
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
