// The Wayland trial connection: wl_display_roundtrip in its pieces, so that the wait for
// the compositor's answer has a deadline and an end signal ends it.
#include "platform/desktop/wayland/WaylandTrialConnection.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/desktop/display/DisplaySocketProbe.h"
#include "platform/desktop/display/WindowSystemWatch.h"
#include "platform/desktop/wayland/WaylandLog.h"
#include "platform/process/DescriptorWait.h"

namespace {

// Reads the compositor's events until `answered` is set.
Unreachable AwaitAnswer(wl_display* display, std::chrono::steady_clock::time_point deadline, const bool& answered) {
    while (!answered) {
        if (wl_display_flush(display) < 0 && errno != EAGAIN) return std::string(std::strerror(errno));
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return std::string(std::strerror(wl_display_get_error(display)));
            continue;
        }
        const DescriptorWaitOutcome outcome = WaitForDescriptor(wl_display_get_fd(display), POLLIN, deadline);
        if (outcome != DescriptorWaitOutcome::Ready) {
            wl_display_cancel_read(display);
            return UnansweredWait(outcome);
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            return std::string(std::strerror(wl_display_get_error(display)));
        }
    }
    return std::nullopt;
}

void MarkAnswered(void* answered, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(answered) = true;
}

// The compositor's answer to one round trip, waited for with the limit and the end
// signals: wl_display_roundtrip in its pieces.
Unreachable AwaitRoundTrip(wl_display* display) {
    const auto deadline = std::chrono::steady_clock::now() + WindowSystemAnswerLimit;
    static const wl_callback_listener listener{MarkAnswered};
    bool answered = false;
    wl_callback* sync = wl_display_sync(display);
    if (sync == nullptr) return std::string(std::strerror(errno));
    wl_callback_add_listener(sync, &listener, &answered);
    const Unreachable unanswered = AwaitAnswer(display, deadline, answered);
    wl_callback_destroy(sync);
    return unanswered;
}

}  // namespace

Unreachable TryWaylandConnection(const std::string& name) {
    KeepWaylandLinesFromStandardError();
    wl_display* display = wl_display_connect(name.c_str());
    if (display == nullptr) {
        const std::string words = LastWaylandWords();
        return words.empty() ? std::string(std::strerror(errno)) : words;
    }
    const Unreachable unanswered = AwaitRoundTrip(display);
    wl_display_disconnect(display);
    return unanswered;
}

Unreachable ReachWaylandDisplay(const std::string& name) {
    const Unreachable socketRefused = ProbeWaylandDisplaySocket(name);
    if (socketRefused) return socketRefused;
    return TryWaylandConnection(name);
}
