// The waits on the compositor: libwayland's read protocol (prepare, poll, read or
// cancel) on one queue, with a deadline and a look for the end signals between polls.
#include "platform/desktop/wayland/WaylandWait.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/process/EndSignals.h"

namespace {

using Clock = std::chrono::steady_clock;

// A wait is woken this often to look for an end signal that came just before it began.
constexpr int SignalLookMilliseconds = 100;

void CallbackDone(void* data, wl_callback* callback, std::uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener DoneListener{CallbackDone};

}  // namespace

WaylandWaited WaitOnQueue(wl_display* display, wl_event_queue* queue, const bool& done, int milliseconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Requests still in the connection's buffer would leave the answer unasked.
    while (!done) {
        if (ReceivedEndSignal() != 0) return WaylandWaited::Interrupted;
        if (wl_display_dispatch_queue_pending(display, queue) < 0) return WaylandWaited::Lost;
        if (done) break;
        if (wl_display_prepare_read_queue(display, queue) != 0) continue;
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return WaylandWaited::Lost;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            wl_display_cancel_read(display);
            return WaylandWaited::TimedOut;
        }
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        const int polled =
            poll(&ready, 1, left < SignalLookMilliseconds ? static_cast<int>(left) : SignalLookMilliseconds);
        if (polled > 0) {
            if (wl_display_read_events(display) < 0) return WaylandWaited::Lost;
        } else {
            wl_display_cancel_read(display);
            // A signal interrupts the poll and is looked at above.
            if (polled < 0 && errno != EINTR) return WaylandWaited::Lost;
        }
    }
    return wl_display_get_error(display) != 0 ? WaylandWaited::Lost : WaylandWaited::Done;
}

WaylandWaited RoundTripOnQueue(wl_display* display, wl_event_queue* queue, wl_display* wrapper) {
    bool answered = false;
    wl_callback* sync = wl_display_sync(wrapper);
    if (sync == nullptr) return WaylandWaited::Lost;
    if (wl_callback_add_listener(sync, &DoneListener, &answered) != 0) {
        wl_callback_destroy(sync);
        return WaylandWaited::Lost;
    }
    const WaylandWaited waited = WaitOnQueue(display, queue, answered, WaylandAnswerMilliseconds);
    // An answer that comes later finds nothing waiting for it.
    if (!answered) wl_callback_destroy(sync);
    return waited;
}

bool DispatchQueueWithoutWaiting(wl_display* display, wl_event_queue* queue) {
    while (wl_display_prepare_read_queue(display, queue) != 0) {
        if (wl_display_dispatch_queue_pending(display, queue) < 0) return false;
    }
    // What the program asked for goes out, so that its answers can come.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&ready, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_queue_pending(display, queue) >= 0;
}
