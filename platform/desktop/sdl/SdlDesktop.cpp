// Desktop services over SDL2: the window, its events, message boxes and the choice of
// how each window's frames reach the screen.
#include "platform/desktop/sdl/SdlDesktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "gfx/ResultCodes.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FailureCause.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/WindowRequest.h"
#include "platform/desktop/ProgramFolderAnswer.h"
#include "platform/desktop/display/WindowSystemWatch.h"
#include "platform/desktop/sdl/RendererChoice.h"
#include "platform/desktop/sdl/SdlMessageBox.h"
#include "platform/desktop/sdl/SdlPresenter.h"
#include "platform/desktop/sdl/VideoStart.h"
#include "platform/desktop/sdl/WindowSystems.h"
#include "platform/desktop/wayland/WaylandPresenter.h"
#include "platform/desktop/x11/X11Window.h"
#include "platform/desktop/x11/XFullScreen.h"
#include "platform/desktop/x11/XStartupNotification.h"
#include "platform/process/BoxProcess.h"
#include "platform/process/EndSignals.h"
#include "platform/process/StandardStreams.h"

namespace {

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

// Without a window manager the full-screen window is made an ordinary one without a
// frame, placed over the display, which an X server does as asked: over its one
// monitor, where the X screen lists several, and SDL's display otherwise. A failure is
// no failure of the window: the frame then fills whatever size the window has.
void CoverDisplay(SDL_Window* window) {
    FitRectangle monitor;
    SDL_Rect bounds;
    if (FullScreenMonitor(window, &monitor)) {
        bounds = SDL_Rect{monitor.x, monitor.y, monitor.width, monitor.height};
    } else {
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
    }
    static_cast<void>(SDL_SetWindowFullscreen(window, 0));
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

// At its making the window is still hidden, so nothing is waited for. A manager is
// told the one monitor the window goes on before it first maps it: SDL would map it on
// the whole screen and ask for full screen only after, which a manager carries out on
// whichever monitor the window then lies on, or across all of them.
void PlaceBeforeMapping(SDL_Window* window) {
    if (WindowManagerRuns(window)) {
        PlaceFullScreenOnMonitor(window);
    } else {
        CoverDisplay(window);
    }
}

}  // namespace

class SdlDesktop::Window final : public DesktopWindow {
public:
    Window(SDL_Window* window, IWindowEvents* events, SdlPresenter* presenter)
        : window(window), id(SDL_GetWindowID(window)), events(events), presenter(presenter) {}
    // The renderer goes before its window. SDL waits for the window system to confirm
    // that a window went, which a lost display never does; a lost window is left to the
    // end of the process, and so is the window after an end signal, so that nothing
    // after it waits on the window system.
    void Close() noexcept {
        if (presenter->Lost() || ReceivedEndSignal() != 0) {
            presenter->Forget();
            return;
        }
        const WindowSystemCall call(WhenConnectionBreaks::ProcessEnds);
        presenter->Detach();
        if (!presenter->Lost()) SDL_DestroyWindow(window);
    }

    SDL_Window* const window;
    const Uint32 id;
    IWindowEvents* const events;
    SdlPresenter* const presenter;
    // The buttons pressed in this window and not yet released, one bit per button.
    Uint32 pressedButtons = 0;
};

SdlDesktop::SdlDesktop() : windows_(cause_) {}

SdlDesktop::~SdlDesktop() {
    const bool lost = DisplayLost();
    windows_.CloseAll();
    // Ending the video destroys SDL's windows, which waits as above; after an end
    // signal nothing waits on the window system.
    if (!lost && ReceivedEndSignal() == 0) StopVideo();
}

HRESULT SdlDesktop::Create(std::unique_ptr<SdlDesktop>* pDesktop, std::string* pWhy, const TriedDisplays* tried) {
    if (pDesktop == nullptr) return E_INVALIDARG;
    // A close request is handled as a click of its window; SDL's own end-of-program
    // event for the last window would only repeat it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The end signals are the desktop's own, so that they end the process by the
    // signal after the orderly end; SDL's handlers would make them a plain click.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL drops a click that it handles within moments of the window gaining focus, as
    // every click made while set-up runs is: the focus and the click wait in the same
    // queue. Each click is kept for the pump, as a message queue keeps it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!CatchEndSignals()) {
        if (pWhy != nullptr) *pWhy = "cannot catch the interrupt and terminate signals";
        return E_FAIL;
    }
    if (!KeepSessionBusFromStarting()) {
        if (pWhy != nullptr) *pWhy = std::string("cannot keep the session bus from starting: ") + std::strerror(errno);
        return E_FAIL;
    }
    // The trial connections and the lines that give a cause need memory of their own;
    // the video is ended again when they find none once it started.
    try {
        std::string notice;
        if (!StartVideo(pWhy, &notice, tried)) return E_FAIL;
        if (pWhy != nullptr) *pWhy = notice;
    } catch (const std::bad_alloc&) {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) StopVideo();
        return E_OUTOFMEMORY;
    }
    // Where the window system has a surface of its own, the software renderer draws
    // into it and the window system shows it as it is. SDL would otherwise put that
    // surface through an OpenGL texture, which without a graphics device is OpenGL on
    // the processor again. Elsewhere SDL's emulated surface is the only one there is. A
    // user's SDL_FRAMEBUFFER_ACCELERATION still wins.
    if (WindowSystemHasNativeSurface(SDL_GetCurrentVideoDriver())) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SdlDesktop* made = new (std::nothrow) SdlDesktop();
    if (made == nullptr) {
        StopVideo();
        return E_OUTOFMEMORY;
    }
    pDesktop->reset(made);
    return D3D_OK;
}

bool SdlDesktop::DisplayLost() const {
    bool lost = XDisplayLost();
    windows_.ForEachPresenter([&lost](const SdlPresenter& presenter) { lost = lost || presenter.Lost(); });
    return lost;
}

SdlDesktop::Window* SdlDesktop::FindById(unsigned windowId) const {
    return windows_.FirstLive([windowId](const Window& window) { return window.id == windowId; });
}

HRESULT SdlDesktop::CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) {
    const HRESULT request =
        CheckWindowRequest(cause_, description, events, pWindow, WindowSideLimit::UpToLargestFrameSide);
    if (FAILED(request)) return request;
    // Room first, so that once the window exists nothing can fail but the two objects
    // that take it.
    if (FAILED(windows_.Reserve())) return E_OUTOFMEMORY;
    // Making the window and asking about the window manager wait on the server.
    const WindowSystemCall call(WhenConnectionBreaks::CallerReports);
    // The window carries a full-screen device: it is made full screen at once, at the
    // desktop's own mode, so that a window manager maps it that way and no change of
    // size is waited for later.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!description.showInTaskBar) flags |= SDL_WINDOW_SKIP_TASKBAR;
    // Made with what its renderer will need, so that making the renderer does not make
    // the window anew. An OpenGL renderer needs an OpenGL window; it is considered
    // where the user named one, where the window system shows nothing but through
    // OpenGL, or where a graphics device may back it. On Wayland the compositor scales
    // the frame on a subsurface, which needs no OpenGL context (SDL 2.26 loads OpenGL for
    // every Wayland window all the same).
    const char* usersDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    RendererPlan plan = RendererPlan::Software;
    if (usersDriver != nullptr && usersDriver[0] != '\0') {
        plan = RendererPlan::UsersDriver;
        if (std::strncmp(usersDriver, "opengl", 6) == 0) flags |= SDL_WINDOW_OPENGL;
    } else if (VideoDriverIs("wayland")) {
        plan = RendererPlan::Subsurface;
    } else if (!WindowSystemHasNativeSurface(SDL_GetCurrentVideoDriver())) {
        plan = RendererPlan::Accelerated;
        flags |= SDL_WINDOW_OPENGL;
    } else if (GraphicsDevicePresent()) {
        plan = RendererPlan::AcceleratedWhereHardware;
        flags |= SDL_WINDOW_OPENGL;
    }
    const auto makeWindow = [&description](Uint32 windowFlags) {
        return SDL_CreateWindow(description.caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                description.clientWidth, description.clientHeight, windowFlags);
    };
    SDL_Window* sdlWindow = makeWindow(flags);
    std::unique_ptr<WaylandPresenter> subsurface;
    if (sdlWindow != nullptr && plan == RendererPlan::Subsurface) {
        subsurface = SdlPresenter::SubsurfaceOf(sdlWindow);
        // Where the compositor offers not what the subsurface needs, SDL's renderer
        // serves, in a window made for its OpenGL.
        if (!subsurface) {
            SDL_DestroyWindow(sdlWindow);
            plan = RendererPlan::Accelerated;
            flags |= SDL_WINDOW_OPENGL;
            sdlWindow = makeWindow(flags);
        }
    }
    // Without an OpenGL the window system can give, the program's own choice of an
    // OpenGL window falls back to the software renderer in a plain one.
    if (sdlWindow == nullptr && plan != RendererPlan::UsersDriver && (flags & SDL_WINDOW_OPENGL) != 0) {
        plan = RendererPlan::Software;
        sdlWindow = makeWindow(flags & ~SDL_WINDOW_OPENGL);
    }
    if (sdlWindow == nullptr) return cause_.Fail(E_FAIL, SDL_GetError());
    // Losing the X display, or this window to another program, must reach the program
    // as a lost device rather than end the process inside Xlib.
    if (!WatchXWindow(sdlWindow)) {
        SDL_DestroyWindow(sdlWindow);
        return E_OUTOFMEMORY;
    }
    PlaceBeforeMapping(sdlWindow);
    // A manager that ends leaves the window where it last put it, as an ordinary
    // window, often partly off the display; its end is watched so that the window
    // covers the display again.
    if (WatchWindowManager(sdlWindow)) static_cast<void>(SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE));
    const XWindowId xWindow = XWindowUnder(sdlWindow);
    std::unique_ptr<SdlPresenter> presenter(
        new (std::nothrow) SdlPresenter(sdlWindow, xWindow, plan, cause_, std::move(subsurface)));
    std::unique_ptr<Window> made(presenter ? new (std::nothrow) Window(sdlWindow, events, presenter.get()) : nullptr);
    if (!made) {
        presenter.reset();
        subsurface.reset();
        SDL_DestroyWindow(sdlWindow);
        return E_OUTOFMEMORY;
    }
    *pWindow = windows_.Add(std::move(made), std::move(presenter));
    return D3D_OK;
}

HRESULT SdlDesktop::ShowWindow(HWND window) {
    cause_.Clear();
    Window* found = windows_.FindLive(window);
    if (found == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    if (found->presenter->Lost()) return found->presenter->LostFailure();
    // The launcher's startup id on X names the window it started, so that the window
    // manager activates it; SDL 2 sets none.
    const char* startupId = std::getenv("DESKTOP_STARTUP_ID");
    const std::string launch = startupId != nullptr ? startupId : "";
    // SDL waits for the window system to confirm that the window is shown.
    const WindowSystemCall call(WhenConnectionBreaks::ProcessEndsReported);
    if (!launch.empty()) NameLaunchedWindow(found->window, launch);
    // SDL itself activates the window on Wayland with the launcher's token
    // (XDG_ACTIVATION_TOKEN), where the compositor offers activation.
    SDL_ShowWindow(found->window);
    KeepFullScreenOnMonitor(found->window);
    if (!launch.empty()) EndLaunch(found->window, launch);
    // A launch token serves one window: the processes the program starts (a message
    // box's) must not take it for theirs. A failure to remove one is no failure of the
    // window.
    static_cast<void>(unsetenv("DESKTOP_STARTUP_ID"));
    static_cast<void>(unsetenv("XDG_ACTIVATION_TOKEN"));
    // The window covers the display, and a full-screen program shows no pointer unless
    // it sets one. A pointer left showing is no failure of the window.
    static_cast<void>(SDL_ShowCursor(SDL_DISABLE));
    return D3D_OK;
}

HRESULT SdlDesktop::DestroyWindow(HWND window) {
    cause_.Clear();
    return windows_.Destroy(window) ? D3D_OK : cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
}

HRESULT SdlDesktop::PumpMessages() {
    cause_.Clear();
    // An end signal counts once, as a click of the first window, like SDL's own
    // request to end below.
    Window* first = windows_.FirstLive();
    if (!endSignalDispatched_ && ReceivedEndSignal() != 0 && first != nullptr) {
        endSignalDispatched_ = true;
        first->events->Click();
        // The program ends now; the window system has nothing more to tell it.
        return D3D_OK;
    }
    // Nothing more comes from an X server whose connection broke.
    if (XDisplayLost()) return D3D_OK;
    const WindowSystemCall call(WhenConnectionBreaks::CallerReports);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Dispatch(event);
    return D3D_OK;
}

// Each handler calls the program's handler last: that may destroy the window it ran for.
void SdlDesktop::Dispatch(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return OnQuit();
        case SDL_WINDOWEVENT:
            return OnWindowEvent(event.window);
        case SDL_MOUSEBUTTONDOWN:
            return OnMouseButtonDown(event.button);
        case SDL_MOUSEBUTTONUP:
            return OnMouseButtonUp(event.button);
        case SDL_MOUSEMOTION:
            return OnMouseMotion(event.motion);
        case SDL_SYSWMEVENT:
            return OnSystemEvent(event.syswm);
        case SDL_RENDER_DEVICE_RESET:
            return OnRenderDeviceReset();
        default:
            // Keys, text, focus and the rest have no effect.
            return;
    }
}

void SdlDesktop::OnQuit() {
    // With the end signals the desktop's own and the last window's close no request to
    // end, SDL asks for the end on Wayland only when the connection to the compositor
    // broke: the display is lost.
    if (VideoDriverIs("wayland")) {
        windows_.ForEachPresenter([](SdlPresenter& presenter) { presenter.MarkLost(); });
    } else if (Window* window = windows_.FirstLive()) {
        window->events->Click();
    }
}

void SdlDesktop::OnWindowEvent(const SDL_WindowEvent& event) {
    Window* window = FindById(event.windowID);
    if (window == nullptr) return;
    if (event.event == SDL_WINDOWEVENT_EXPOSED) {
        // The window system lost what the window showed; a present of only what changed
        // would leave the rest unshown.
        window->presenter->ShowWholeNext();
    } else if (event.event == SDL_WINDOWEVENT_CLOSE) {
        window->events->Click();
    }
}

void SdlDesktop::OnMouseButtonDown(const SDL_MouseButtonEvent& event) {
    if (Window* window = FindById(event.windowID)) window->pressedButtons |= ButtonBit(event.button);
}

void SdlDesktop::OnMouseButtonUp(const SDL_MouseButtonEvent& event) {
    Window* window = FindById(event.windowID);
    if (window == nullptr) return;
    const Uint32 bit = ButtonBit(event.button);
    const bool pressedHere = (window->pressedButtons & bit) != 0;
    window->pressedButtons &= ~bit;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->window, &width, &height);
    const bool inside = event.x >= 0 && event.y >= 0 && event.x < width && event.y < height;
    if (pressedHere && inside) window->events->Click();
}

void SdlDesktop::OnMouseMotion(const SDL_MouseMotionEvent& event) {
    if (Window* window = FindById(event.windowID)) {
        window->events->MouseMove(ButtonState(event.state), ShiftState(SDL_GetModState()), static_cast<float>(event.x),
                                  static_cast<float>(event.y));
    }
}

void SdlDesktop::OnSystemEvent(const SDL_SysWMEvent& event) {
    if (!WindowManagerEnded(*event.msg)) return;
    // The move leaves parts of the window that the screen never showed.
    windows_.ForEachLive([](const Window& window) {
        CoverDisplay(window.window);
        window.presenter->ShowWholeNext();
    });
}

void SdlDesktop::OnRenderDeviceReset() {
    windows_.ForEachPresenter([](SdlPresenter& presenter) { presenter.ReleaseRenderer(); });
}

HRESULT SdlDesktop::MessageBox(HWND owner, const std::string& text, const std::string& title) {
    cause_.Clear();
    SDL_Window* parent = nullptr;
    if (owner != nullptr) {
        Window* found = windows_.FindLive(owner);
        if (found == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
        // A window that is gone can own no box; the box still shows where a display
        // remains.
        if (!found->presenter->Lost()) parent = found->window;
    }
    // The program that lost its display says so on standard error itself; the text
    // would only repeat it. Otherwise a text that no box showed goes there.
    const bool lostBefore = DisplayLost();
    const auto notShown = [&] { return lostBefore ? D3DERR_DEVICELOST : WriteMessageToStandardError(title, text); };
    // No box is tried on a display known to be silent or gone, which the box's own
    // connection would wait on: an X server that stopped answering, a compositor that
    // is gone or did not answer (a Wayland window is lost no other way), a display that
    // does not answer a trial connection now (an X server that ended).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (WindowSystemStoppedAnswering() || (lostBefore && VideoDriverIs("wayland")) || !VideoDisplayAnswers(driver)) {
        return notShown();
    }
    // A full-screen window would cover a box that is not its own child (zenity's), and
    // a click on its frame would raise it over any box: it makes way while the box is
    // open.
    const bool ownerHidden = parent != nullptr && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) != 0;
    if (ownerHidden) {
        const WindowSystemCall call(WhenConnectionBreaks::ProcessEndsReported);
        SDL_HideWindow(parent);
    }
    // The box's button needs the pointer; it is hidden again for the window after.
    static_cast<void>(SDL_ShowCursor(SDL_ENABLE));
    // Where SDL hands the box to a toolkit's program (zenity), the toolkit shows it on the
    // program's own window system, whose name its backend setting shares with SDL's
    // driver, and not on another one the environment names too.
    const bool toolkitFollowsDriver = driver != nullptr && !DriversAmong(driver, TriedVideoDrivers).empty();
    // Shown from a process of its own, so that the box ends with the program, and an end
    // signal or a display that stops answering closes it; that process leaves the
    // program's X connection to the program.
    const BoxOutcome outcome = ShowInBoxProcess(
        [&] {
            return LeaveInheritedXConnection() && (!toolkitFollowsDriver || setenv("GDK_BACKEND", driver, 1) == 0) &&
                   ShowSdlMessageBox(parent, title, text);
        },
        [driver] { return VideoDisplayAnswers(driver); });
    switch (outcome) {
        case BoxOutcome::ClosedByEndSignal:
            // The program ends now; nothing after an end signal waits on the display.
            return D3D_OK;
        case BoxOutcome::ClosedForSilentDisplay:
            // Nothing after the box may wait on the silent display: its windows are lost.
            windows_.ForEachPresenter([](SdlPresenter& presenter) { presenter.MarkLost(); });
            return notShown();
        case BoxOutcome::Shown:
        case BoxOutcome::NotShown:
            break;
    }
    {
        const WindowSystemCall call(WhenConnectionBreaks::ProcessEndsReported);
        if (ownerHidden) SDL_ShowWindow(parent);
        static_cast<void>(SDL_ShowCursor(SDL_DISABLE));
    }
    if (outcome == BoxOutcome::Shown) return D3D_OK;
    if (DisplayLost()) return D3DERR_DEVICELOST;
    return WriteMessageToStandardError(title, text);
}

HRESULT SdlDesktop::GetProgramFolder(std::string* pFolder) {
    return AnswerProgramFolder(cause_, pFolder);
}

HRESULT SdlDesktop::GetFailureCause(std::string* pCause) {
    return cause_.Get(pCause);
}

void SdlDesktop::ExitProcess(int status) {
    // SDL's end would wait for a lost display's answers for ever; the process ends
    // without it, and without it after an end signal, which asked for the end now. A
    // display lost during it leaves the status as it is.
    SetEndingStatus(status);
    if (!DisplayLost() && ReceivedEndSignal() == 0) {
        const WindowSystemCall call(WhenConnectionBreaks::ProcessEnds);
        SDL_Quit();
    }
    EndBySignalWhereItAsked(status);
    FlushAndEndProcess(status);
}

IPresenter* SdlDesktop::PresenterForWindow(HWND window) {
    cause_.Clear();
    return windows_.PresenterFor(window);
}
