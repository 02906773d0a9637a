// The window services the program uses: one top-level window, its events, a
// non-blocking message pump, a modal message box, the program's folder and the end of
// the process. The desktop services implement it over a window system, or headless.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/D3D8Types.h"

// File names are joined to the program folder with this separator.
inline constexpr char PathSeparator = '/';

// What the window is made with. The frame is fixed (not resizable). A window system
// may still give it a title bar with a close button (SDL cannot remove it); a close
// request counts as a click, so it ends the program as a click does.
struct WindowDescription {
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    bool showInTaskBar = false;
};

// The handlers a window's events run. The message pump calls them on the pump's own
// thread, inside PumpMessages.
class IWindowEvents {
public:
    virtual void Click() = 0;
    // Button and Shift are the mouse-button and shift-key states; X, Y client pixels.
    virtual void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) = 0;

protected:
    ~IWindowEvents() = default;
};

class IDesktop {
public:
    // Makes the window, hidden, with events going to `events`.
    virtual HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) = 0;
    virtual HRESULT ShowWindow(HWND window) = 0;
    virtual HRESULT DestroyWindow(HWND window) = 0;
    // Dispatches every message waiting in the queue (a mouse-button click runs Click,
    // motion MouseMove, a request to close the window counts as a click, keys do
    // nothing) and returns as soon as the queue is empty, without waiting.
    virtual HRESULT PumpMessages() = 0;
    // A modal box with the text, the title and an OK button only, no icon; returns
    // when the user dismisses it. Where no display can show it, the text goes to
    // standard error, on a line headed by the program's name as installed.
    virtual HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) = 0;
    // The folder of the running program file, without a trailing separator.
    // HRESULT_ERROR_FILENAME_EXCED_RANGE when the program's path is longer than the
    // system takes.
    virtual HRESULT GetProgramFolder(std::string* pFolder) = 0;
    // Why the desktop's latest call, or the latest present of a presenter it gave,
    // failed, in the window system's own words (SDL's, Xlib's) or, for a call the
    // desktop refused itself, its own ("a window this desktop did not make, or
    // destroyed"): *pCause gets them, or the empty string when that call succeeded or its
    // code says all there is.
    // E_INVALIDARG for a null pCause, E_OUTOFMEMORY when there is no memory for the
    // words.
    virtual HRESULT GetFailureCause(std::string* pCause) = 0;
    // Ends the process at once with the status. It does not return: a test's desktop
    // throws instead, so that control goes back to the test.
    [[noreturn]] virtual void ExitProcess(int status) = 0;

protected:
    ~IDesktop() = default;
};
