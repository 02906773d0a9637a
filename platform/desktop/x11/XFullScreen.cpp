// The full-screen window's monitor, from RandR 1.5's list, and what the window manager is
// told of it: the place and fixed size before the window is mapped, the full-screen state
// in the window's properties, and the monitor by its index once the window is shown.
#include "platform/desktop/x11/XFullScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <optional>

#include "platform/desktop/x11/XWindowOfSdl.h"

namespace {

// The chosen monitor's place, and its index in the list, which is the index a window
// manager knows it by: the server numbers its Xinerama screens in the same order.
struct ChosenMonitor {
    FitRectangle bounds;
    long index = 0;
};

std::optional<ChosenMonitor> ChooseMonitor(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || XRRQueryVersion(display, &major, &minor) == 0 ||
        major < 1 || (major == 1 && minor < 5)) {
        return std::nullopt;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (monitors == nullptr) return std::nullopt;
    std::optional<ChosenMonitor> chosen;
    bool chosenIsPrimary = false;
    for (int index = 0; index < count; ++index) {
        const XRRMonitorInfo& monitor = monitors[index];
        if (monitor.width <= 0 || monitor.height <= 0) continue;
        if (!chosen || (monitor.primary && !chosenIsPrimary)) {
            chosen = ChosenMonitor{FitRectangle{monitor.x, monitor.y, monitor.width, monitor.height}, index};
            chosenIsPrimary = monitor.primary != 0;
        }
    }
    XRRFreeMonitors(monitors);
    return chosen;
}

// Whether the window's property of atoms holds `wanted`; false where it has none.
bool AtomListHolds(Display* display, ::Window window, Atom property, Atom wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* value = nullptr;
    // Far more atoms than any manager or client lists.
    constexpr long LongestList = 4096;
    if (XGetWindowProperty(display, window, property, 0, LongestList, False, XA_ATOM, &type, &format, &count,
                           &bytesAfter, &value) != Success) {
        return false;
    }
    bool holds = false;
    if (value != nullptr && type == XA_ATOM && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const unsigned long* atoms = reinterpret_cast<const unsigned long*>(value);
        for (unsigned long item = 0; item < count && !holds; ++item) holds = atoms[item] == wanted;
    }
    if (value != nullptr) XFree(value);
    return holds;
}

}  // namespace

bool FullScreenMonitor(SDL_Window* window, FitRectangle* pBounds) {
    const XWindowOfSdl x = XWindowOf(window);
    if (x.display == nullptr) return false;
    const std::optional<ChosenMonitor> monitor = ChooseMonitor(x.display);
    if (!monitor) return false;
    *pBounds = monitor->bounds;
    return true;
}

void PlaceFullScreenOnMonitor(SDL_Window* window) {
    const XWindowOfSdl x = XWindowOf(window);
    if (x.display == nullptr) return;
    const std::optional<ChosenMonitor> monitor = ChooseMonitor(x.display);
    if (!monitor) return;
    const FitRectangle& bounds = monitor->bounds;
    XMoveResizeWindow(x.display, x.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.width),
                      static_cast<unsigned>(bounds.height));
    // A manager places a window where its user asked, and a window that cannot change
    // its size is made full screen at that size.
    if (XSizeHints* hints = XAllocSizeHints()) {
        long supplied = 0;
        if (XGetWMNormalHints(x.display, x.window, hints, &supplied) == 0) hints->flags = 0;
        hints->flags |= USPosition | USSize | PMinSize | PMaxSize;
        hints->x = bounds.x;
        hints->y = bounds.y;
        hints->width = hints->min_width = hints->max_width = bounds.width;
        hints->height = hints->min_height = hints->max_height = bounds.height;
        XSetWMNormalHints(x.display, x.window, hints);
        XFree(hints);
    }
    // A manager reads the state a window asks for as it maps it.
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!AtomListHolds(x.display, x.window, state, fullScreen)) {
        XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<unsigned char*>(&fullScreen), 1);
    }
}

void KeepFullScreenOnMonitor(SDL_Window* window) {
    const XWindowOfSdl x = XWindowOf(window);
    if (x.display == nullptr) return;
    const Atom monitors = XInternAtom(x.display, "_NET_WM_FULLSCREEN_MONITORS", False);
    const ::Window root = DefaultRootWindow(x.display);
    if (!AtomListHolds(x.display, root, XInternAtom(x.display, "_NET_SUPPORTED", False), monitors)) return;
    const std::optional<ChosenMonitor> monitor = ChooseMonitor(x.display);
    if (!monitor) return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = x.window;
    request.xclient.message_type = monitors;
    request.xclient.format = 32;
    // The monitors at the window's top, bottom, left and right edges: all one; then the
    // source of the request, an ordinary application.
    for (int edge = 0; edge < 4; ++edge) request.xclient.data.l[edge] = monitor->index;
    request.xclient.data.l[4] = 1;
    XSendEvent(x.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x.display);
}
