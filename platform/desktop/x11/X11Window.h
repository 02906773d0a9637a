// What the desktop services ask of Xlib about a window SDL made on an X display: the X
// window under it, its depth and, where SDL gives it no surface, its pixels sent as an
// image, whether a window manager runs there and when it ends, and the loss of the display
// while the program runs. Xlib ends the process when its connection to the server breaks
// (the server ended, or another program killed this client), and its default error
// handler ends it too when another program destroyed a window that requests still name.
// With the handlers set here neither ends the process: the display, or the window, is
// marked lost with Xlib's words for it, and its presents fail with D3DERR_DEVICELOST.
// The only file of the desktop services that speaks Xlib; its header names none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/FrameFit.h"
#include "platform/desktop/display/SurfaceConversion.h"

struct SDL_Window;
struct SDL_SysWMmsg;

// An X window's id, as Xlib's Window; 0 names none.
using XWindowId = unsigned long;

// The X window under an SDL window; 0 where the window is not on an X display.
XWindowId XWindowUnder(SDL_Window* window);

// The depth in bits of the X window under an SDL window; 0 where the window is not on an
// X display or the server does not say.
int XWindowDepth(SDL_Window* window);

// The pixels of an X window of a depth SDL gives no surface for (30 bits), sent to the
// server as the window's own visual lays them out, 32 bits a pixel.
class XWindowImage {
public:
    // Null where the window is not on an X display or its pixels are not 32 bits wide
    // in the order of this machine's bytes.
    static std::unique_ptr<XWindowImage> Create(SDL_Window* window);
    XWindowImage(const XWindowImage&) = delete;
    XWindowImage& operator=(const XWindowImage&) = delete;
    ~XWindowImage();

    // Where the visual keeps red, green and blue.
    const SurfacePixelLayout& Layout() const { return layout_; }

    // Sends `area` of `pixels` (the window's width x height, rows packed, in Layout())
    // to the same place in the window. False where Xlib cannot make the request.
    bool Put(std::uint32_t* pixels, int width, int height, const FitRectangle& area);

    // Sends what was put so far to the server.
    void Flush();

    struct Parts;

private:
    XWindowImage(std::unique_ptr<Parts> parts, const SurfacePixelLayout& layout);

    std::unique_ptr<Parts> parts_;
    SurfacePixelLayout layout_;
};

// False only where the window is on an X display and no window manager runs there:
// only a manager carries out a request for full screen. An announcement left by a
// manager that is gone counts as none. Called after WatchXWindow, whose handler takes
// the error of asking about the gone manager's window instead of ending the process.
bool WindowManagerRuns(SDL_Window* window);

// Asks the X server to say when the window manager running on the window's display
// ends: the window it announces itself with is destroyed when it does. SDL passes the
// server's word on as a system event (SDL_SYSWMEVENT), which must be enabled. False
// where the window is not on an X display or no manager runs there. Called after
// WatchXWindow, as WindowManagerRuns is.
bool WatchWindowManager(SDL_Window* window);

// Whether the system event says that the window manager watched ended. The display is
// then without one until another starts.
bool WindowManagerEnded(const SDL_SysWMmsg& message);

// Installs the handlers and counts the X window under `window` as one of ours: an error
// about it marks it lost instead of ending the process. True, with nothing done, for a
// window that is not on an X display; false when there is no memory to count it.
bool WatchXWindow(SDL_Window* window);

// In a process forked from the program (the message box's): the descriptor of the X
// connection it shares with the program is made to lead nowhere, so that what SDL does
// there about the program's windows (showing the pointer, raising the window after the
// box) sends no request in the program's name, whose replies and errors the program
// would read later with sequence numbers it never used, which Xlib takes for a fault and
// aborts on. The box opens a connection of its own. False when that fails; true, with
// nothing done, where no window is on an X display.
bool LeaveInheritedXConnection();

// SDL 2 makes its windows on its first display, which on an X server of several screens
// is a screen other than the one DISPLAY names (":0.1") unless that screen has the
// server's primary output. Where DISPLAY names a screen other than the first, a hidden
// window of trial tells: false, with the screens in *pWhy, where SDL would show the
// program's window on another screen. True where the trial window cannot be made: the
// program's own window then reports why.
bool WindowGoesToNamedXScreen(std::string* pWhy);

// Whether the connection to the X server broke.
bool XDisplayLost();

// Whether the window was destroyed by another program, or went with the connection.
bool XWindowLost(XWindowId window);

// Xlib's words for the loss of the window ("BadWindow (invalid Window parameter)"), or
// for the broken connection as Xlib's own handler words it; empty while the window is
// not lost.
const char* XLossWords(XWindowId window);
