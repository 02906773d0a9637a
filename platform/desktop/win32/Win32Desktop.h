// The desktop services on Windows: the one top-level window (fixed dialog frame, no
// task-bar button, created hidden), its clicks and moves through a non-blocking message
// pump, the modal message box, the program's folder and the end of the process. The
// system's Direct3D 8 draws into the window itself, so the desktop presents nothing; it
// gives the system's handle of each window it made instead (SystemWindowOf).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/Desktop.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FailureCause.h"

class SystemWindow;

class Win32Desktop final : public IDesktop {
public:
    Win32Desktop();
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;
    ~Win32Desktop();

    // A request to close a window, the end of the session, a click inside it (a button
    // pressed and released there) and the first end signal (Ctrl+C in a console) each run
    // Click; motion runs MouseMove. The pointer is hidden over the window.
    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override;
    HRESULT ShowWindow(HWND window) override;
    HRESULT DestroyWindow(HWND window) override;
    HRESULT PumpMessages() override;
    // Where the system cannot show the box, the text goes to standard error.
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override;
    // The folder of the running executable in UTF-8, its folders separated by '/'.
    HRESULT GetProgramFolder(std::string* pFolder) override;
    HRESULT GetFailureCause(std::string* pCause) override;
    // After an end signal, a status of 0 becomes the signal's (128 + its number).
    [[noreturn]] void ExitProcess(int status) override;

    // The system's handle (an HWND) of a live window this desktop made; null for any
    // other handle.
    void* SystemWindowOf(HWND window) const;

private:
    class Window;

    Window* FindLive(HWND window) const;

    FailureCause cause_;
    bool endSignalDispatched_ = false;
    // Every window made, destroyed ones included, so that no later window gets the
    // handle of one destroyed.
    std::vector<std::unique_ptr<Window>> windows_;
};
