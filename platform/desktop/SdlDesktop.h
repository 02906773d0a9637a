// Desktop services over SDL2: the program's window, its mouse events, message boxes,
// and presenters that show a full-screen device's frames scaled to the display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/Desktop.h"
#include "platform/softgpu/Presenter.h"

class SdlDesktop final : public IDesktop, public IPresenterSource {
public:
    // True when a display can be reached; otherwise *pWhy (when not null) gets one line
    // that says why. Without DISPLAY and WAYLAND_DISPLAY there is no display, unless
    // SDL_VIDEODRIVER names a video driver to use all the same.
    static bool DisplayAvailable(std::string* pWhy);
    // Starts the window system's video. E_FAIL with one line in *pWhy when no display
    // can be reached; E_INVALIDARG for a null pDesktop; E_OUTOFMEMORY when memory runs
    // out.
    static HRESULT Create(std::unique_ptr<SdlDesktop>* pDesktop, std::string* pWhy);

    SdlDesktop(const SdlDesktop&) = delete;
    SdlDesktop& operator=(const SdlDesktop&) = delete;
    ~SdlDesktop();

    // The window is made hidden, not resizable, at the system's default position and,
    // unless the description asks for one, without a task-bar entry.
    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override;
    HRESULT ShowWindow(HWND window) override;
    // The window's presenter stays valid; its presents fail with D3DERR_DEVICELOST.
    HRESULT DestroyWindow(HWND window) override;
    // A click is a mouse button, any of them, released inside the window's client area
    // after it was pressed in that window. A close request, and a request to end the
    // program (the interrupt and terminate signals), count as a click of the first
    // window.
    HRESULT PumpMessages() override;
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override;
    HRESULT GetProgramFolder(std::string* pFolder) override;
    [[noreturn]] void ExitProcess(int status) override;

    // The presenter switches its window to full screen at the desktop's own display
    // mode at the first present, then shows each frame scaled to the window's actual
    // size, aspect kept, with black bars.
    IPresenter* PresenterForWindow(HWND window) override;

private:
    class Window;
    class Presenter;

    SdlDesktop();
    Window* FindLive(HWND window) const;
    Window* FindById(unsigned windowId) const;

    std::vector<std::unique_ptr<Window>> windows_;
    // Presenters outlive their windows, because a device keeps its presenter for its
    // whole life.
    std::vector<std::unique_ptr<Presenter>> presenters_;
};
