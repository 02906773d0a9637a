// Desktop services over SDL2. The presenter shows the device's frame through an SDL
// renderer with a streaming texture, scaled into the window's actual output size.
#include "platform/desktop/SdlDesktop.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "gfx/ResultCodes.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/desktop/StandardStreams.h"

namespace {

// Used to pace presents when the display does not say how often it refreshes.
constexpr int AssumedRefreshRate = 60;

// Keeps presents one display refresh apart when the renderer cannot wait for the
// display itself, sleeping rather than spinning.
class RefreshPacer {
public:
    void Restart() { started_ = false; }

    void Wait(int refreshRate) {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / refreshRate;
        const Clock::time_point now = Clock::now();
        if (!started_) {
            next_ = now;
            started_ = true;
        }
        next_ += period;
        // A present that came later than its refresh starts the count again rather
        // than rushing the frames that follow.
        if (next_ <= now) {
            next_ = now;
            return;
        }
        std::this_thread::sleep_until(next_);
    }

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point next_{};
};

bool EnvironmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without either variable no window system is reachable; SDL_VIDEODRIVER names a
// driver that may need neither.
bool DisplayNamed(std::string* pWhy) {
    if (EnvironmentHas("DISPLAY") || EnvironmentHas("WAYLAND_DISPLAY") || EnvironmentHas("SDL_VIDEODRIVER")) {
        return true;
    }
    if (pWhy != nullptr) *pWhy = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

// Ends the video subsystem, and all of SDL when nothing else in the process uses it,
// so that what SDL took from the system goes back.
void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool StartVideo(std::string* pWhy) {
    if (!DisplayNamed(pWhy)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (pWhy != nullptr) *pWhy = std::string("cannot reach the display: ") + SDL_GetError();
        StopVideo();
        return false;
    }
    return true;
}

// The mouse-button state of a move: left 1, right 2, middle 4.
std::int16_t ButtonState(Uint32 sdlButtons) {
    std::int16_t state = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) state |= 1;
    if (sdlButtons & SDL_BUTTON_RMASK) state |= 2;
    if (sdlButtons & SDL_BUTTON_MMASK) state |= 4;
    return state;
}

// The shift-key state of a move: shift 1, control 2, alt 4.
std::int16_t ShiftState(SDL_Keymod modifiers) {
    std::int16_t state = 0;
    if (modifiers & KMOD_SHIFT) state |= 1;
    if (modifiers & KMOD_CTRL) state |= 2;
    if (modifiers & KMOD_ALT) state |= 4;
    return state;
}

// The bit of a button in a pressed-buttons mask; 0 for a number outside the mask.
Uint32 ButtonBit(Uint8 button) {
    return button >= 1 && button <= 32 ? Uint32{1} << (button - 1) : 0;
}

// Makes the window cover its display at the display's own mode. A window manager
// carries out the request for full screen; an X server without one ignores it, so on
// X11 the window is first made borderless and placed over the whole display, which
// such a server does as asked. A refusal is no failure: the frame then fills whatever
// size the window has, which each present asks for anew.
void CoverDisplay(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    if (driver != nullptr && std::strcmp(driver, "x11") == 0 && display >= 0 &&
        SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    static_cast<void>(SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP));
}

}  // namespace

class SdlDesktop::Presenter final : public IPresenter {
public:
    explicit Presenter(SDL_Window* window) : window_(window) {}
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
    ~Presenter() { ReleaseRenderer(); }

    HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) override {
        if (window_ == nullptr) return D3DERR_DEVICELOST;
        if (!FrameIsWellFormed(frame)) return D3DERR_INVALIDCALL;
        HRESULT result = PrepareRenderer();
        if (FAILED(result)) return result;
        // After the renderer is made: making one may make the window anew, at its
        // first place and size.
        if (!fullScreenRequested_) {
            fullScreenRequested_ = true;
            CoverDisplay(window_);
        }
        result = PrepareTexture(frame.width, frame.height);
        if (FAILED(result)) return result;
        const int pitchInBytes = static_cast<int>(frame.pitchInPixels * sizeof(std::uint32_t));
        if (SDL_UpdateTexture(texture_, nullptr, frame.pixels, pitchInBytes) != 0) return E_FAIL;

        int outputWidth = 0;
        int outputHeight = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return E_FAIL;
        const FitRectangle fit = FitFrame(frame.width, frame.height, outputWidth, outputHeight);
        if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0) return E_FAIL;
        if (SDL_RenderClear(renderer_) != 0) return E_FAIL;
        if (fit.width > 0 && fit.height > 0) {
            const SDL_Rect destination{fit.x, fit.y, fit.width, fit.height};
            if (SDL_RenderCopy(renderer_, texture_, nullptr, &destination) != 0) return E_FAIL;
        }

        const bool waitForRefresh = presentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
        SetRendererWaits(waitForRefresh);
        SDL_RenderPresent(renderer_);
        if (waitForRefresh && !rendererWaits_) pacer_.Wait(refreshRate_);
        return D3D_OK;
    }

    // The window is about to go: later presents fail with D3DERR_DEVICELOST.
    void Detach() {
        ReleaseRenderer();
        window_ = nullptr;
    }

    // The graphics driver lost the renderer's textures: a new renderer is made at the
    // next present.
    void ReleaseRenderer() {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        textureWidth_ = 0;
        textureHeight_ = 0;
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }

private:
    HRESULT PrepareRenderer() {
        if (renderer_ != nullptr) return D3D_OK;
        // A renderer that waits for the display's refresh is preferred; any other
        // (the software one cannot wait) is paced by the clock instead.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) return E_FAIL;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) != 0) {
            ReleaseRenderer();
            return E_FAIL;
        }
        rendererCanWait_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        rendererWaits_ = rendererCanWait_;

        refreshRate_ = AssumedRefreshRate;
        const int display = SDL_GetWindowDisplayIndex(window_);
        SDL_DisplayMode mode;
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
            refreshRate_ = mode.refresh_rate;
        }
        pacer_.Restart();
        return D3D_OK;
    }

    HRESULT PrepareTexture(UINT width, UINT height) {
        if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height) return D3D_OK;
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        // RGB888 is SDL's name for 32-bit pixels with red, green, blue in the low three
        // bytes and an unused top byte: the device's X8R8G8B8 as it is.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     static_cast<int>(width), static_cast<int>(height));
        textureWidth_ = 0;
        textureHeight_ = 0;
        if (texture_ == nullptr) return E_OUTOFMEMORY;
        if (SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0 ||
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear) != 0) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            return E_FAIL;
        }
        textureWidth_ = width;
        textureHeight_ = height;
        return D3D_OK;
    }

    // Switches the renderer's own wait for the refresh on or off, where it has one.
    void SetRendererWaits(bool wait) {
        if (!rendererCanWait_ || rendererWaits_ == wait) return;
        if (SDL_RenderSetVSync(renderer_, wait ? 1 : 0) == 0) {
            rendererWaits_ = wait;
        } else {
            // Whatever the renderer now does, the clock paces the presents that wait.
            rendererCanWait_ = false;
            rendererWaits_ = false;
        }
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    UINT textureWidth_ = 0;
    UINT textureHeight_ = 0;
    bool fullScreenRequested_ = false;
    bool rendererCanWait_ = false;
    bool rendererWaits_ = false;
    int refreshRate_ = AssumedRefreshRate;
    RefreshPacer pacer_;
};

class SdlDesktop::Window final : public DesktopWindow {
public:
    Window(SDL_Window* window, IWindowEvents* events, Presenter* presenter)
        : window(window), id(SDL_GetWindowID(window)), events(events), presenter(presenter) {}
    ~Window() override { SDL_DestroyWindow(window); }

    SDL_Window* const window;
    const Uint32 id;
    IWindowEvents* const events;
    Presenter* const presenter;
    // The buttons pressed in this window and not yet released, one bit per button.
    Uint32 pressedButtons = 0;
};

SdlDesktop::SdlDesktop() = default;

SdlDesktop::~SdlDesktop() {
    for (const auto& presenter : presenters_) presenter->Detach();
    windows_.clear();
    StopVideo();
}

bool SdlDesktop::DisplayAvailable(std::string* pWhy) {
    if (!StartVideo(pWhy)) return false;
    StopVideo();
    return true;
}

HRESULT SdlDesktop::Create(std::unique_ptr<SdlDesktop>* pDesktop, std::string* pWhy) {
    if (pDesktop == nullptr) return E_INVALIDARG;
    // A close request is handled as a click of its window; SDL's own end-of-program
    // event for the last window would only repeat it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!StartVideo(pWhy)) return E_FAIL;
    SdlDesktop* made = new (std::nothrow) SdlDesktop();
    if (made == nullptr) {
        StopVideo();
        return E_OUTOFMEMORY;
    }
    pDesktop->reset(made);
    return D3D_OK;
}

SdlDesktop::Window* SdlDesktop::FindLive(HWND window) const {
    if (window == nullptr) return nullptr;
    for (const auto& candidate : windows_) {
        if (candidate.get() == window) return candidate.get();
    }
    return nullptr;
}

SdlDesktop::Window* SdlDesktop::FindById(unsigned windowId) const {
    for (const auto& candidate : windows_) {
        if (candidate->id == windowId) return candidate.get();
    }
    return nullptr;
}

HRESULT SdlDesktop::CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) {
    if (pWindow == nullptr || events == nullptr) return E_INVALIDARG;
    if (description.clientWidth <= 0 || description.clientHeight <= 0 ||
        description.clientWidth > static_cast<int>(LargestFrameSide) ||
        description.clientHeight > static_cast<int>(LargestFrameSide)) {
        return E_INVALIDARG;
    }
    // Room in both lists first, so that once the window exists nothing can fail but
    // the two objects that take it.
    try {
        presenters_.reserve(presenters_.size() + 1);
        windows_.reserve(windows_.size() + 1);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!description.showInTaskBar) flags |= SDL_WINDOW_SKIP_TASKBAR;
    SDL_Window* sdlWindow =
        SDL_CreateWindow(description.caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         description.clientWidth, description.clientHeight, flags);
    if (sdlWindow == nullptr) return E_FAIL;
    std::unique_ptr<Presenter> presenter(new (std::nothrow) Presenter(sdlWindow));
    std::unique_ptr<Window> made(presenter ? new (std::nothrow) Window(sdlWindow, events, presenter.get()) : nullptr);
    if (!made) {
        SDL_DestroyWindow(sdlWindow);
        return E_OUTOFMEMORY;
    }
    presenters_.push_back(std::move(presenter));
    windows_.push_back(std::move(made));
    *pWindow = windows_.back().get();
    return D3D_OK;
}

HRESULT SdlDesktop::ShowWindow(HWND window) {
    Window* found = FindLive(window);
    if (found == nullptr) return E_INVALIDARG;
    SDL_ShowWindow(found->window);
    return D3D_OK;
}

HRESULT SdlDesktop::DestroyWindow(HWND window) {
    Window* found = FindLive(window);
    if (found == nullptr) return E_INVALIDARG;
    found->presenter->Detach();
    std::erase_if(windows_, [found](const auto& candidate) { return candidate.get() == found; });
    return D3D_OK;
}

HRESULT SdlDesktop::PumpMessages() {
    SDL_Event event;
    // Each handler runs last in its case: a handler may destroy the window it ran for.
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                if (!windows_.empty()) windows_.front()->events->Click();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    if (Window* window = FindById(event.window.windowID)) window->events->Click();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (Window* window = FindById(event.button.windowID)) {
                    window->pressedButtons |= ButtonBit(event.button.button);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (Window* window = FindById(event.button.windowID)) {
                    const Uint32 bit = ButtonBit(event.button.button);
                    const bool pressedHere = (window->pressedButtons & bit) != 0;
                    window->pressedButtons &= ~bit;
                    int width = 0;
                    int height = 0;
                    SDL_GetWindowSize(window->window, &width, &height);
                    const bool inside =
                        event.button.x >= 0 && event.button.y >= 0 && event.button.x < width && event.button.y < height;
                    if (pressedHere && inside) window->events->Click();
                }
                break;
            case SDL_MOUSEMOTION:
                if (Window* window = FindById(event.motion.windowID)) {
                    window->events->MouseMove(ButtonState(event.motion.state), ShiftState(SDL_GetModState()),
                                              static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                for (const auto& presenter : presenters_) presenter->ReleaseRenderer();
                break;
            default:
                // Keys, text, focus and the rest have no effect.
                break;
        }
    }
    return D3D_OK;
}

HRESULT SdlDesktop::MessageBox(HWND owner, const std::string& text, const std::string& title) {
    SDL_Window* parent = nullptr;
    if (owner != nullptr) {
        Window* found = FindLive(owner);
        if (found == nullptr) return E_INVALIDARG;
        parent = found->window;
    }
    const SDL_MessageBoxButtonData okButton{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    // No information, warning or error flag: the box has no icon.
    const SDL_MessageBoxData box{0, parent, title.c_str(), text.c_str(), 1, &okButton, nullptr};
    int pressedButton = 0;
    if (SDL_ShowMessageBox(&box, &pressedButton) != 0) return WriteMessageToStandardError(title, text);
    return D3D_OK;
}

HRESULT SdlDesktop::GetProgramFolder(std::string* pFolder) {
    return ExecutableFolder(pFolder);
}

void SdlDesktop::ExitProcess(int status) {
    SDL_Quit();
    FlushAndEndProcess(status);
}

IPresenter* SdlDesktop::PresenterForWindow(HWND window) {
    Window* found = FindLive(window);
    return found == nullptr ? nullptr : found->presenter;
}
