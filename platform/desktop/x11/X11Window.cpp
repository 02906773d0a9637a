// The X side of SDL's windows: the window under one, its depth and the image of its
// pixels, the window-manager check and the watch for the manager's end, and Xlib's handlers for a broken connection and for
// protocol errors, set so that the loss is recorded and the program goes on to report it.
#include "platform/desktop/x11/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/desktop/display/WindowSystemWatch.h"
#include "platform/desktop/x11/XWindowOfSdl.h"

static_assert(std::is_same_v<XWindowId, ::Window>, "XWindowId holds an Xlib window id as it is");

XWindowOfSdl XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return XWindowOfSdl{};
    return XWindowOfSdl{info.info.x11.display, info.info.x11.window};
}

namespace {

// Room for Xlib's words about a loss. The handlers keep them without allocating: they
// run in the middle of a failed Xlib call.
constexpr std::size_t LossWordsSize = 160;

struct WatchedWindow {
    Window id;
    bool lost;
    // Xlib's text for the error that lost it.
    char words[LossWordsSize];
};

// Xlib's handlers take no context of their own, so what they record is the process's:
// the display watched, whether its connection broke and why, and our windows on it.
Display* watchedDisplay = nullptr;
bool connectionBroken = false;
char brokenConnectionWords[LossWordsSize] = "";
std::vector<WatchedWindow> watchedWindows;
XErrorHandler earlierErrorHandler = nullptr;
// The window the running manager announced itself with, once asked about, and whose end
// is watched; 0 while none is. An error about it says that the manager is gone.
Window managerWindow = 0;

WatchedWindow* FindWatched(Window window) {
    const auto found = std::find_if(watchedWindows.begin(), watchedWindows.end(),
                                    [window](const WatchedWindow& watched) { return watched.id == window; });
    return found != watchedWindows.end() ? &*found : nullptr;
}

// Called once the connection broke; its result is not used. The words are the ones
// Xlib's own handler would write before ending the process, or say that the watch cut a
// server that stopped answering. Where Xlib's call would go on waiting on the dead
// connection for ever, the watch ends the process from here.
int RecordBrokenConnection(Display* display) {
    const int reason = errno;
    connectionBroken = true;
    const char* name = DisplayString(display);
    if (name == nullptr) name = "";
    if (WindowSystemStoppedAnswering()) {
        std::snprintf(brokenConnectionWords, sizeof brokenConnectionWords, "the X server \"%s\" did not answer for %d s",
                      name, static_cast<int>(WindowSystemAnswerLimit.count()));
    } else if (reason == EPIPE || reason == ECONNRESET || reason == EAGAIN || reason == EINTR) {
        // xcb leaves the errno of its last wait behind once the server's end closed the
        // connection; the end itself is what happened.
        std::snprintf(brokenConnectionWords, sizeof brokenConnectionWords,
                      "X connection to %s broken (explicit kill or server shutdown)", name);
    } else {
        std::snprintf(brokenConnectionWords, sizeof brokenConnectionWords, "fatal IO error %d (%s) on X server \"%s\"",
                      reason, std::strerror(reason), name);
    }
    WindowSystemConnectionBroke(brokenConnectionWords);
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
        if (managerWindow != 0 && error->resourceid == managerWindow) {
            managerWindow = 0;
            return 0;
        }
        if (WatchedWindow* watched = FindWatched(error->resourceid)) {
            // The first error tells how it was lost; those after follow from it.
            if (!watched->lost) XGetErrorText(display, error->error_code, watched->words, sizeof watched->words);
            watched->lost = true;
            return 0;
        }
        if (AnyWindowLost()) return 0;
    }
    return earlierErrorHandler != nullptr ? earlierErrorHandler(display, error) : 0;
}

// The window that the _NET_SUPPORTING_WM_CHECK property of `owner` names; 0 for none,
// or where `owner` is gone.
Window NamedManagerWindow(Display* display, Window owner, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &bytesAfter,
                           &value) != Success) {
        return 0;
    }
    Window named = 0;
    if (value != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib hands 32-bit items over as longs.
        named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(value));
    }
    if (value != nullptr) XFree(value);
    return named;
}

// A manager announces itself with the _NET_SUPPORTING_WM_CHECK property on the root
// window, which names a window of the manager's carrying the same property, naming
// itself. A manager whose connection was cut leaves the root's property behind, naming
// a window that is gone. The running manager's window; 0 for none.
Window RunningManagerWindow(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return 0;
    const Window announced = NamedManagerWindow(display, DefaultRootWindow(display), check);
    if (announced == 0) return 0;
    // Asking about a window that is gone is an error, which the handler then takes as
    // the manager's end.
    managerWindow = announced;
    const bool confirmed = NamedManagerWindow(display, announced, check) == announced && managerWindow == announced;
    if (!confirmed) managerWindow = 0;
    return managerWindow;
}

}  // namespace

XWindowId XWindowUnder(SDL_Window* window) {
    return XWindowOf(window).window;
}

struct XWindowImage::Parts {
    Display* display;
    ::Window window;
    Visual* visual;
    int depth;
    GC context;

    ~Parts() { XFreeGC(display, context); }
};

std::unique_ptr<XWindowImage> XWindowImage::Create(SDL_Window* window) {
    const XWindowOfSdl x = XWindowOf(window);
    XWindowAttributes attributes;
    if (x.display == nullptr || XGetWindowAttributes(x.display, x.window, &attributes) == 0 ||
        attributes.visual == nullptr) {
        return nullptr;
    }
    // The bits a pixel of the window's depth take in an image; only 32 fit the device's.
    int formatCount = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(x.display, &formatCount);
    int bitsPerPixel = 0;
    for (int index = 0; formats != nullptr && index < formatCount; ++index) {
        if (formats[index].depth == attributes.depth) bitsPerPixel = formats[index].bits_per_pixel;
    }
    if (formats != nullptr) XFree(formats);
    const std::uint32_t one = 1;
    const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&one) == 1;
    if (bitsPerPixel != 32 || (ImageByteOrder(x.display) == LSBFirst) != littleEndian) return nullptr;
    const GC context = XCreateGC(x.display, x.window, 0, nullptr);
    if (context == nullptr) return nullptr;
    std::unique_ptr<Parts> parts(new (std::nothrow) Parts{x.display, x.window, attributes.visual, attributes.depth, context});
    if (!parts) {
        XFreeGC(x.display, context);
        return nullptr;
    }
    const SurfacePixelLayout layout{4, static_cast<std::uint32_t>(attributes.visual->red_mask),
                                    static_cast<std::uint32_t>(attributes.visual->green_mask),
                                    static_cast<std::uint32_t>(attributes.visual->blue_mask)};
    std::unique_ptr<XWindowImage> made(new (std::nothrow) XWindowImage(std::move(parts), layout));
    return made;
}

XWindowImage::XWindowImage(std::unique_ptr<Parts> parts, const SurfacePixelLayout& layout)
    : parts_(std::move(parts)), layout_(layout) {}

XWindowImage::~XWindowImage() = default;

bool XWindowImage::Put(std::uint32_t* pixels, int width, int height, const FitRectangle& area) {
    if (area.width <= 0 || area.height <= 0) return true;
    // The image only names the pixels; they stay the caller's.
    XImage* image = XCreateImage(parts_->display, parts_->visual, static_cast<unsigned>(parts_->depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr) return false;
    XPutImage(parts_->display, parts_->window, parts_->context, image, area.x, area.y, area.x, area.y,
              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
    image->data = nullptr;
    XDestroyImage(image);
    return true;
}

void XWindowImage::Flush() { XFlush(parts_->display); }

int XWindowDepth(SDL_Window* window) {
    const XWindowOfSdl x = XWindowOf(window);
    XWindowAttributes attributes;
    if (x.display == nullptr || XGetWindowAttributes(x.display, x.window, &attributes) == 0) return 0;
    return attributes.depth;
}

bool WindowManagerRuns(SDL_Window* window) {
    Display* display = XWindowOf(window).display;
    return display == nullptr || RunningManagerWindow(display) != 0;
}

// The manager's window is destroyed when the manager ends, whether it ends in order or
// its connection is cut. Its destruction comes as one event, read with the rest of the
// window's events: no request is made for it while the program runs.
bool WatchWindowManager(SDL_Window* window) {
    Display* display = XWindowOf(window).display;
    if (display == nullptr) return false;
    const Window running = RunningManagerWindow(display);
    if (running == 0) return false;
    // Its result says nothing: a refusal comes later, as an error about the window,
    // which RecordLostWindow takes as the manager's end.
    static_cast<void>(XSelectInput(display, running, StructureNotifyMask));
    return true;
}

bool WindowManagerEnded(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11 || managerWindow == 0) return false;
    const XEvent& event = message.msg.x11.event;
    if (event.type != DestroyNotify || event.xdestroywindow.window != managerWindow) return false;
    managerWindow = 0;
    return true;
}

bool WatchXWindow(SDL_Window* sdlWindow) {
    const XWindowOfSdl xWindow = XWindowOf(sdlWindow);
    if (xWindow.display == nullptr) return true;
    Display* display = xWindow.display;
    const ::Window window = xWindow.window;
    // A display opened anew (the video started again) starts with nothing lost.
    if (display != watchedDisplay) {
        watchedDisplay = display;
        connectionBroken = false;
        brokenConnectionWords[0] = '\0';
        watchedWindows.clear();
        WatchWindowSystemConnection(ConnectionNumber(display));
    }
    if (FindWatched(window) == nullptr) {
        try {
            watchedWindows.push_back(WatchedWindow{window, false, ""});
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

bool LeaveInheritedXConnection() {
    if (watchedDisplay == nullptr) return true;
    // The number stays taken, so the box's own connection cannot come to have it; Xlib
    // writes into the null device unheard and, waiting for a reply, reads the end of a
    // connection, which the handlers above record in this process alone.
    const int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere < 0) return false;
    const bool replaced = dup2(nowhere, ConnectionNumber(watchedDisplay)) >= 0;
    close(nowhere);
    return replaced;
}

bool WindowGoesToNamedXScreen(std::string* pWhy) {
    const char* name = std::getenv("DISPLAY");
    const char* colon = name != nullptr ? std::strrchr(name, ':') : nullptr;
    const char* dot = colon != nullptr ? std::strchr(colon, '.') : nullptr;
    if (dot == nullptr || std::strtol(dot + 1, nullptr, 10) == 0) return true;
    // Made as the program's window is made, so that SDL picks the same display for it.
    SDL_Window* trial = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (trial == nullptr) return true;
    const XWindowOfSdl xWindow = XWindowOf(trial);
    bool named = true;
    XWindowAttributes attributes;
    if (xWindow.display != nullptr && XGetWindowAttributes(xWindow.display, xWindow.window, &attributes) != 0 &&
        attributes.screen != nullptr) {
        const int shownOn = XScreenNumberOfScreen(attributes.screen);
        const int namedScreen = DefaultScreen(xWindow.display);
        named = shownOn == namedScreen;
        if (!named && pWhy != nullptr) {
            *pWhy = "SDL 2 would show the window on screen " + std::to_string(shownOn) + " of the X display \"" +
                    DisplayString(xWindow.display) + "\", not on screen " + std::to_string(namedScreen) +
                    ", which DISPLAY names";
        }
    }
    SDL_DestroyWindow(trial);
    return named;
}

bool XDisplayLost() {
    return connectionBroken;
}

bool XWindowLost(XWindowId window) {
    if (connectionBroken) return true;
    const WatchedWindow* watched = FindWatched(window);
    return watched != nullptr && watched->lost;
}

const char* XLossWords(XWindowId window) {
    if (connectionBroken) return brokenConnectionWords;
    const WatchedWindow* watched = FindWatched(window);
    return watched != nullptr && watched->lost ? watched->words : "";
}
