// The listener's side of the messages to the root window: client messages sent with
// PropertyChangeMask (the startup notification: format 8, _NET_STARTUP_INFO_BEGIN
// starting a message and _NET_STARTUP_INFO continuing it, 20 bytes each) or to the
// window manager (SubstructureNotifyMask among the masks); and a window's UTF-8 property.
#include "tests/platform/desktop/RootMessages.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <thread>

// Listens on an X connection of its own and picks client messages out of the event queue. Start
// opens the display and selects the events before it hands out a listener, which owns the
// connection and closes it when destroyed. Both waiting methods go through one polling helper that
// takes a predicate and a deadline. They share one queue, and an event the current predicate
// rejects is dropped, so a request that arrives while a startup message is awaited is lost to a
// later call. The window property is read on a separate, short-lived connection.
struct RootMessageListener::Connection {
    Display* display;
    ~Connection() { XCloseDisplay(display); }
};

namespace {

// Reads events until a client message that `wanted` accepts, or the deadline; false
// when none came.
bool NextClientMessage(Display* display, std::chrono::steady_clock::time_point deadline,
                       const std::function<bool(const XClientMessageEvent&)>& wanted, XClientMessageEvent* pMessage) {
    // The deadline is tested before the queue, so a time limit of zero returns false even when an
    // event is waiting.
    while (std::chrono::steady_clock::now() < deadline) {
        // XNextEvent blocks on an empty queue and would overrun the deadline, hence the check and
        // the short sleep.
        if (XPending(display) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && wanted(event.xclient)) {
            *pMessage = event.xclient;
            return true;
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<RootMessageListener> RootMessageListener::Start() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    std::unique_ptr<Connection> connection(new Connection{display});
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask | SubstructureNotifyMask);
    // The round trip makes sure the server has handled the selection, so messages sent after Start
    // returns are not missed.
    XSync(display, False);
    return std::unique_ptr<RootMessageListener>(new RootMessageListener(std::move(connection)));
}

RootMessageListener::RootMessageListener(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

// Defaulted here because unique_ptr needs the complete Connection to delete it, and the header
// only declares it.
RootMessageListener::~RootMessageListener() = default;

std::string RootMessageListener::NextStartupMessage(std::chrono::milliseconds timeLimit) {
    Display* display = connection_->display;
    const Atom first = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom later = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // One deadline covers the whole message, not each piece.
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::string message;
    bool started = false;
    XClientMessageEvent piece;
    // A continuation counts only after a beginning, so the tail of a message already under way
    // when listening began is skipped.
    const auto isPiece = [&](const XClientMessageEvent& event) {
        return event.format == 8 && (event.message_type == first || (started && event.message_type == later));
    };
    while (NextClientMessage(display, deadline, isPiece, &piece)) {
        // A new beginning discards what was gathered of an unfinished message.
        if (piece.message_type == first) message.clear();
        started = true;
        for (const char byte : piece.data.b) {
            // A text of 45 characters and its zero fill 46 bytes: two full pieces of 20, then a
            // third that ends the message at its sixth byte.
            if (byte == '\0') return message;
            message += byte;
        }
    }
    return "";
}

std::optional<std::array<long, 5>> RootMessageListener::NextFullScreenMonitorsRequest(
    std::chrono::milliseconds timeLimit) {
    Display* display = connection_->display;
    const Atom monitors = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", False);
    XClientMessageEvent request;
    if (!NextClientMessage(
            display, std::chrono::steady_clock::now() + timeLimit,
            [monitors](const XClientMessageEvent& event) { return event.format == 32 && event.message_type == monitors; },
            &request)) {
        return std::nullopt;
    }
    return std::array<long, 5>{request.data.l[0], request.data.l[1], request.data.l[2], request.data.l[3],
                               request.data.l[4]};
}

void RootMessageListener::AnnounceSupport(const char* atomName) {
    Display* display = connection_->display;
    Atom atom = XInternAtom(display, atomName, False);
    // Xlib takes format 32 data as an array of longs, which is what an Atom is in memory, even
    // where a long has 64 bits.
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeAppend, reinterpret_cast<unsigned char*>(&atom), 1);
    XSync(display, False);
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
    // Base 0 lets the id be decimal or hexadecimal with 0x. The length 1024 counts 32-bit units,
    // so at most 4096 bytes are read.
    if (XGetWindowProperty(display, std::strtoul(windowId.c_str(), nullptr, 0),
                           XInternAtom(display, "_NET_STARTUP_ID", False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &bytesAfter, &value) == Success &&
        value != nullptr && format == 8) {
        id.assign(reinterpret_cast<const char*>(value), count);
    }
    // Freed apart from the check above, since a property of another format also returns a buffer.
    if (value != nullptr) XFree(value);
    XCloseDisplay(display);
    return id;
}
