// The startup notification's two steps on X: the window's _NET_STARTUP_ID, and the
// "remove" message, sent to the root window 20 bytes at a time as client messages
// (_NET_STARTUP_INFO_BEGIN, then _NET_STARTUP_INFO), its terminating zero included.
#include "platform/desktop/x11/XStartupNotification.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "platform/desktop/x11/XWindowOfSdl.h"

namespace {

// The bytes a client message of format 8 carries.
constexpr std::size_t MessagePieceSize = 20;

// A value of the message as the protocol quotes it: within double quotes, a quote and a
// backslash escaped with a backslash, wherever it holds a space, a quote or a backslash.
std::string QuotedValue(const std::string& value) {
    if (value.find_first_of(" \"\\") == std::string::npos) return value;
    std::string quoted = "\"";
    for (const char character : value) {
        if (character == '"' || character == '\\') quoted += '\\';
        quoted += character;
    }
    return quoted + '"';
}

}  // namespace

void NameLaunchedWindow(SDL_Window* window, const std::string& id) {
    const XWindowOfSdl x = XWindowOf(window);
    if (x.display == nullptr) return;
    XChangeProperty(x.display, x.window, XInternAtom(x.display, "_NET_STARTUP_ID", False),
                    XInternAtom(x.display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
}

void EndLaunch(SDL_Window* window, const std::string& id) {
    const XWindowOfSdl x = XWindowOf(window);
    if (x.display == nullptr) return;
    const std::string message = "remove: ID=" + QuotedValue(id);
    const Atom first = XInternAtom(x.display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom later = XInternAtom(x.display, "_NET_STARTUP_INFO", False);
    // The terminating zero ends the message for its reader.
    const std::size_t length = message.size() + 1;
    for (std::size_t offset = 0; offset < length; offset += MessagePieceSize) {
        XEvent piece{};
        piece.xclient.type = ClientMessage;
        piece.xclient.window = x.window;
        piece.xclient.message_type = offset == 0 ? first : later;
        piece.xclient.format = 8;
        std::memcpy(piece.xclient.data.b, message.c_str() + offset, std::min(MessagePieceSize, length - offset));
        XSendEvent(x.display, DefaultRootWindow(x.display), False, PropertyChangeMask, &piece);
    }
    XFlush(x.display);
}
