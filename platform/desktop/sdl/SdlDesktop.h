// Desktop services over SDL2: the program's window, its mouse events, message boxes,
// and presenters that show a full-screen device's frames scaled to the display.
#pragma once

#include <memory>
#include <string>

#include "gfx/Desktop.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/FailureCause.h"
#include "platform/desktop/WindowRegistry.h"
#include "platform/present/Presenter.h"

class SdlPresenter;
struct TriedDisplays;
union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_SysWMEvent;
struct SDL_WindowEvent;

class SdlDesktop final : public DesktopServices {
public:
    // Catches the end signals and starts the window system's video, once for the
    // desktop's life. Only a window system that answers a trial connection serves,
    // unless SDL_VIDEODRIVER names a video driver to use all the same. E_FAIL with one
    // line in *pWhy (when not null) when no display can be reached: without DISPLAY and
    // WAYLAND_DISPLAY there is none, and an unreachable one is named with the system's
    // reason. A driver the user names that shows no window (dummy, evdev, offscreen)
    // fails the same way, with a line that says so. Where both are named and answer, the
    // Wayland compositor serves. D3D_OK with one line in *pWhy when a display named did
    // not answer while another serves, and with *pWhy empty otherwise. E_INVALIDARG for a
    // null pDesktop; E_OUTOFMEMORY when memory runs out. `tried`, when not null, is what
    // TryDisplays found a moment before.
    static HRESULT Create(std::unique_ptr<SdlDesktop>* pDesktop, std::string* pWhy,
                          const TriedDisplays* tried = nullptr);

    SdlDesktop(const SdlDesktop&) = delete;
    SdlDesktop& operator=(const SdlDesktop&) = delete;
    ~SdlDesktop();

    // The window is made hidden, not resizable and, unless the description asks for
    // one, without a task-bar entry. It carries a full-screen device, so it is made
    // full screen from the start, at the desktop's own display mode; the description's
    // size is the one it has where the window system does not grant full screen. On an
    // X screen of several monitors it covers one: the primary, or the first listed.
    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override;
    // The window covers the display, so the mouse pointer is hidden from here on. A
    // launcher's token (DESKTOP_STARTUP_ID on X, XDG_ACTIVATION_TOKEN on Wayland)
    // activates the window and then leaves the environment.
    HRESULT ShowWindow(HWND window) override;
    // The window's presenter stays valid; its presents fail with D3DERR_DEVICELOST.
    HRESULT DestroyWindow(HWND window) override;
    // A click is a mouse button, any of them, released inside the window's client area
    // after it was pressed in that window, however soon after the window was shown. A
    // close request, and a request to end the program (the interrupt and terminate
    // signals), count as a click of the first window.
    HRESULT PumpMessages() override;
    // The pointer shows while the box does, and a shown owner is hidden until the box
    // closes, so that nothing covers the box. A window that is lost owns no box. No box
    // is tried on a display that stopped answering or is gone, and a display that stops
    // answering while the box is open closes it within WindowSystemAnswerLimit and
    // BoxDisplayQuestionInterval; its windows then count as lost. Once the display is
    // lost, a box that cannot be shown fails with D3DERR_DEVICELOST and writes nothing,
    // as the program reports the loss itself; otherwise the text goes to standard error.
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override;
    HRESULT GetProgramFolder(std::string* pFolder) override;
    // SDL's own words (SDL_GetError) for a window, renderer, texture, copy or box that
    // failed; the desktop's own for a call it refused itself.
    HRESULT GetFailureCause(std::string* pCause) override;
    // After an end signal, status 0 (the orderly end the signal asked for) ends the
    // process by that signal, so that a shell sees 128 + its number.
    [[noreturn]] void ExitProcess(int status) override;

    // The presenter shows each frame scaled to the window's actual size, aspect kept,
    // with black bars, through an accelerated renderer where the window's OpenGL is
    // backed by hardware and SDL's software renderer otherwise (SDL_RENDER_DRIVER, set
    // by the user, wins). Presents that wait for the refresh are kept a refresh apart
    // where the renderer does not wait itself. Once the display went away (the X
    // server ended, the connection was killed, another program destroyed the window,
    // the Wayland compositor ended), presents fail with D3DERR_DEVICELOST.
    IPresenter* PresenterForWindow(HWND window) override;

private:
    class Window;

    SdlDesktop();
    Window* FindById(unsigned windowId) const;
    // Whether the connection to the display broke, or a window of ours is gone.
    bool DisplayLost() const;

    // Hands one event of the pump to the handler of its kind; the kinds without one
    // (keys, text, focus) have no effect.
    void Dispatch(const SDL_Event& event);
    // The handlers, one per kind of SDL event. A request to end the program:
    void OnQuit();
    // Exposed: the next present shows the whole frame; a close request: a click.
    void OnWindowEvent(const SDL_WindowEvent& event);
    void OnMouseButtonDown(const SDL_MouseButtonEvent& event);
    // A click, where the button was pressed in the window and is released inside it.
    void OnMouseButtonUp(const SDL_MouseButtonEvent& event);
    void OnMouseMotion(const SDL_MouseMotionEvent& event);
    // The window manager's end, from the X server: the windows cover the display again.
    void OnSystemEvent(const SDL_SysWMEvent& event);
    // The graphics driver lost the renderers' textures.
    void OnRenderDeviceReset();

    // Declared before the windows' presenters, which leave their words here, so that it
    // is destroyed after them.
    FailureCause cause_;
    WindowRegistry<Window, SdlPresenter> windows_;
    // Whether a pump has run the click of an end signal.
    bool endSignalDispatched_ = false;
};
