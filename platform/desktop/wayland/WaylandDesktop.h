// The desktop on a Wayland compositor, spoken to directly: a full-screen toplevel whose
// frame the compositor scales on a subsurface (WaylandPresenter), its pointer's clicks
// and moves, and message boxes. It needs no OpenGL, no toolkit and no thread of its own:
// a window of SDL 2's on Wayland would load OpenGL (and with it a software rasterizer
// where there is no graphics device) for a surface the frame never uses.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/FailureCause.h"
#include "platform/desktop/WindowRegistry.h"

struct wl_display;
class WaylandPresenter;

class WaylandDesktop final : public DesktopServices {
public:
    // Shows a box with the title, the text and one OK button, no window owning it, and
    // returns when it closes: true when it was shown. Called in a process of the box's
    // own (see ShowInBoxProcess).
    using BoxShower = bool (*)(const std::string& title, const std::string& text);

    // Catches the end signals and connects to the compositor WAYLAND_DISPLAY names. E_FAIL
    // with one line in *pWhy (when not null) when it cannot be reached, does not answer
    // within WaylandAnswerMilliseconds, or offers not what the window needs (a shell,
    // shared memory, subsurfaces and viewports); E_INVALIDARG for a null pDesktop or
    // showBox; E_OUTOFMEMORY when memory runs out.
    static HRESULT Create(std::unique_ptr<WaylandDesktop>* pDesktop, BoxShower showBox, std::string* pWhy);

    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;
    ~WaylandDesktop();

    // The window is made without a role, so that nothing shows until ShowWindow; it asks
    // to be full screen and to be the description's size otherwise.
    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override;
    // Maps the window full screen and waits for the compositor's size (up to
    // WaylandAnswerMilliseconds). The pointer is hidden over it. A launcher's token
    // (XDG_ACTIVATION_TOKEN) activates it where the compositor offers activation, and
    // then leaves the environment, as DESKTOP_STARTUP_ID does.
    HRESULT ShowWindow(HWND window) override;
    // The window's presenter stays valid; its presents fail with D3DERR_DEVICELOST.
    HRESULT DestroyWindow(HWND window) override;
    // A click is a mouse button, any of them, released over the window after it was
    // pressed there. A close request, and a request to end the program (the interrupt
    // and terminate signals), count as a click of the first window. Never waits.
    HRESULT PumpMessages() override;
    // The box shows on the compositor alone; a shown owner is unmapped until it closes,
    // so that nothing covers the box. No box is tried on a compositor that is gone or
    // does not answer a trial connection now, and one that stops answering while the box
    // is open closes it within WindowSystemAnswerLimit and BoxDisplayQuestionInterval;
    // its windows then count as lost. Once the compositor is lost, a box that cannot be
    // shown fails with D3DERR_DEVICELOST and writes nothing, as the program reports the
    // loss itself; otherwise the text goes to standard error.
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override;
    HRESULT GetProgramFolder(std::string* pFolder) override;
    HRESULT GetFailureCause(std::string* pCause) override;
    // After an end signal, status 0 (the orderly end the signal asked for) ends the
    // process by that signal, so that a shell sees 128 + its number.
    [[noreturn]] void ExitProcess(int status) override;

    // The presenter shows each frame on the window's subsurface, fitted to the size the
    // compositor gave the window. A hidden window shows nothing. Once the compositor is
    // gone or stops answering, presents fail with D3DERR_DEVICELOST.
    IPresenter* PresenterForWindow(HWND window) override;

    // The objects bound from the compositor and the desktop's queue; public for the
    // compositor's callbacks.
    struct Connection;
    class Window;
    class Presenter;

private:
    explicit WaylandDesktop(BoxShower showBox);
    // Whether the connection broke, or a window of ours is gone with the compositor.
    bool DisplayLost() const;
    // Marks every window's presenter lost.
    void LoseDisplay();
    // Gives the window a full-screen toplevel and awaits its first size; false when the
    // compositor refuses or does not answer. An end signal ends the wait, and the window
    // stays hidden.
    bool Map(Window& window);
    // Takes the window's role away, which hides it.
    void Unmap(Window& window);

    // Declared before the windows' presenters, which leave their words here, so that it
    // is destroyed after them.
    FailureCause cause_;
    std::unique_ptr<Connection> connection_;
    WindowRegistry<Window, Presenter> windows_;
    const BoxShower showBox_;
    // Whether a pump has run the click of an end signal.
    bool endSignalDispatched_ = false;
};
