// Xlib's handlers for a broken connection and for protocol errors, set so that the
// loss is recorded and the program goes on to report it.
#include "platform/desktop/XDisplayLoss.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct WatchedWindow {
    Window id;
    bool lost;
};

// Xlib's handlers take no context of their own, so what they record is the process's:
// the display watched, whether its connection broke, and our windows on it.
Display* watchedDisplay = nullptr;
bool connectionBroken = false;
std::vector<WatchedWindow> watchedWindows;
XErrorHandler earlierErrorHandler = nullptr;

WatchedWindow* FindWatched(Window window) {
    const auto found = std::find_if(watchedWindows.begin(), watchedWindows.end(),
                                    [window](const WatchedWindow& watched) { return watched.id == window; });
    return found != watchedWindows.end() ? &*found : nullptr;
}

// Called once the connection broke; its result is not used.
int RecordBrokenConnection(Display*) {
    connectionBroken = true;
    return 0;
}

// Called after the handler above, where Xlib would end the process. Returning keeps it
// alive, and Xlib makes every later call on the display do nothing.
void KeepRunning(Display*, void*) {}

bool AnyWindowLost() {
    return std::any_of(watchedWindows.begin(), watchedWindows.end(),
                       [](const WatchedWindow& watched) { return watched.lost; });
}

// An error about a window of ours that no longer exists marks it lost. Once one is
// lost, an error about any window is taken as what follows from it: SDL goes on asking
// about the gone window's parent and children with ids it could no longer read. Any
// other error goes to the handler that was there before (SDL's, then Xlib's own).
int RecordLostWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        if (WatchedWindow* watched = FindWatched(error->resourceid)) {
            watched->lost = true;
            return 0;
        }
        if (AnyWindowLost()) return 0;
    }
    return earlierErrorHandler != nullptr ? earlierErrorHandler(display, error) : 0;
}

}  // namespace

bool WatchXWindow(Display* display, Window window) {
    // A display opened anew (the video started again) starts with nothing lost.
    if (display != watchedDisplay) {
        watchedDisplay = display;
        connectionBroken = false;
        watchedWindows.clear();
    }
    if (FindWatched(window) == nullptr) {
        try {
            watchedWindows.push_back(WatchedWindow{window, false});
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Set again for every window: SDL puts back the handler it found when its video
    // ends, and its own when the video starts again.
    XSetIOErrorHandler(RecordBrokenConnection);
    XSetIOErrorExitHandler(display, KeepRunning, nullptr);
    const XErrorHandler before = XSetErrorHandler(RecordLostWindow);
    if (before != RecordLostWindow) earlierErrorHandler = before;
    return true;
}

bool XDisplayLost() {
    return connectionBroken;
}

bool XWindowLost(Window window) {
    if (connectionBroken) return true;
    const WatchedWindow* watched = FindWatched(window);
    return watched != nullptr && watched->lost;
}
