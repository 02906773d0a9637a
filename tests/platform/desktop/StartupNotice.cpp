// The launcher's side of the startup notification: client messages of format 8 to the
// root window, _NET_STARTUP_INFO_BEGIN starting a message and _NET_STARTUP_INFO
// continuing it, 20 bytes each; and the window's UTF-8 property.
#include "tests/platform/desktop/StartupNotice.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <thread>

// Gathers startup messages from the root window on an X connection that the listener owns and
// closes when destroyed. Start opens the display, looks up both message atoms once and selects the
// events, so it has to run before the program under test sends anything. NextMessage then polls
// the queue and joins pieces until a zero byte or the deadline. Events it passes over are gone for
// later calls. The window's id is read on a separate connection opened just for that.
struct StartupNoticeListener::Connection {
    Display* display;
    Atom first;
    Atom later;
    ~Connection() { XCloseDisplay(display); }
};

std::unique_ptr<StartupNoticeListener> StartupNoticeListener::Start() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    std::unique_ptr<Connection> connection(new Connection{display, XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False),
                                                          XInternAtom(display, "_NET_STARTUP_INFO", False)});
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    // Waits until the server has processed the selection; without it a message sent right after
    // Start could be missed.
    XSync(display, False);
    return std::unique_ptr<StartupNoticeListener>(new StartupNoticeListener(std::move(connection)));
}

StartupNoticeListener::StartupNoticeListener(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

StartupNoticeListener::~StartupNoticeListener() = default;

std::string StartupNoticeListener::NextMessage(std::chrono::milliseconds timeLimit) {
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::string message;
    bool started = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polling keeps the deadline in force, as XNextEvent would block on an empty queue.
        if (XPending(connection_->display) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent event;
        XNextEvent(connection_->display, &event);
        if (event.type != ClientMessage || event.xclient.format != 8) continue;
        if (event.xclient.message_type == connection_->first) {
            started = true;
            // Drops the pieces of a message that never reached its zero.
            message.clear();
        } else if (event.xclient.message_type != connection_->later || !started) {
            continue;
        }
        for (const char byte : event.xclient.data.b) {
            if (byte == '\0') return message;
            message += byte;
        }
    }
    // A message cut short by the deadline is reported as empty, not in part.
    return "";
}

std::string WindowStartupId(const std::string& windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return "";
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* value = nullptr;
    std::string id;
    // A window without the property still yields Success, but with format 0 and no value, so the
    // id stays empty.
    if (XGetWindowProperty(display, std::strtoul(windowId.c_str(), nullptr, 0),
                           XInternAtom(display, "_NET_STARTUP_ID", False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &bytesAfter, &value) == Success &&
        value != nullptr && format == 8) {
        id.assign(reinterpret_cast<const char*>(value), count);
    }
    if (value != nullptr) XFree(value);
    XCloseDisplay(display);
    return id;
}
