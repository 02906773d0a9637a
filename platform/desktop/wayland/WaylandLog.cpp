// libwayland's log handler, which keeps its last line instead of writing it.
#include "platform/desktop/wayland/WaylandLog.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// libwayland's own lines ("error: XDG_RUNTIME_DIR is invalid or not set in the
// environment.") are kept from standard error; the last one is the reason for a
// connection that failed.
char waylandWords[256] = "";

extern "C" void KeepWaylandWords(const char* format, va_list arguments) {
    std::vsnprintf(waylandWords, sizeof waylandWords, format, arguments);
    std::size_t length = std::strlen(waylandWords);
    while (length > 0 && waylandWords[length - 1] == '\n') waylandWords[--length] = '\0';
}

// The heading libwayland gives its errors, which the program's line gives its own way.
constexpr char WaylandErrorHeading[] = "error: ";

}  // namespace

void KeepWaylandLinesFromStandardError() {
    wl_log_set_handler_client(KeepWaylandWords);
    waylandWords[0] = '\0';
}

std::string LastWaylandWords() {
    const std::size_t headingLength = sizeof WaylandErrorHeading - 1;
    const bool headed = std::strncmp(waylandWords, WaylandErrorHeading, headingLength) == 0;
    return waylandWords + (headed ? headingLength : 0);
}
