// Desktop services in a web page, for the program compiled to WebAssembly: the window is
// the page's canvas, its mouse events come from the canvas, the message pump yields to
// the browser until its next animation frame, and frames are drawn on the canvas.
#pragma once

#include <memory>
#include <string>

#include "gfx/Desktop.h"
#include "platform/desktop/FailureCause.h"
#include "platform/desktop/WindowRegistry.h"
#include "platform/present/Presenter.h"

class BrowserDesktop final : public IDesktop, public IPresenterSource {
public:
    // Takes the page's canvas with the element id canvasId for the program's window.
    // programFolder is the folder of the in-memory file system where the page put the
    // program's files. E_FAIL with one line in *pWhy when the page has no such canvas
    // or the canvas cannot draw; E_INVALIDARG for a null pDesktop; E_OUTOFMEMORY when
    // memory runs out.
    static HRESULT Create(const std::string& canvasId, const std::string& programFolder,
                          std::unique_ptr<BrowserDesktop>* pDesktop, std::string* pWhy);

    BrowserDesktop(const BrowserDesktop&) = delete;
    BrowserDesktop& operator=(const BrowserDesktop&) = delete;
    ~BrowserDesktop();

    // The page has one canvas, so the desktop has at most one live window at a time.
    // It is made hidden: the canvas shows once the window is shown.
    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override;
    HRESULT ShowWindow(HWND window) override;
    // Hides the canvas again. The window's presenter stays valid; its presents fail
    // with D3DERR_DEVICELOST.
    HRESULT DestroyWindow(HWND window) override;
    // Yields to the browser until its next animation frame, so that the page stays
    // alive and frames follow the display, then dispatches the events that came
    // meanwhile. A click is a mouse button pressed and released on the canvas.
    HRESULT PumpMessages() override;
    // The browser's own modal box, with the title above the text.
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override;
    HRESULT GetProgramFolder(std::string* pFolder) override;
    // The words of the desktop's own refusals ("a second window, where the page has one
    // canvas", "the browser gave no animation frame"): the page's canvas and alert give
    // no words of their own.
    HRESULT GetFailureCause(std::string* pCause) override;
    // Flushes the standard streams, tells the page the program has ended with the
    // status, and stops: nothing of the program runs again.
    [[noreturn]] void ExitProcess(int status) override;

    // The presenter gives the canvas the frame's size and draws each frame on it
    // unscaled; the page scales the canvas to its window.
    IPresenter* PresenterForWindow(HWND window) override;

private:
    class Window;
    class Presenter;

    explicit BrowserDesktop(std::string programFolder);

    std::string programFolder_;
    // Declared before the windows, whose presenters leave their words here, so that it
    // is destroyed after them.
    FailureCause cause_;
    WindowRegistry<Window, Presenter> windows_;
};
