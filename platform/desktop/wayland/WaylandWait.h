// Waits on the compositor, each on an event queue of the caller's own, with a deadline,
// woken by the end signals: the desktop and its presenters never wait on a compositor
// that stopped answering for longer than they say.
#pragma once

struct wl_display;
struct wl_event_queue;

enum class WaylandWaited { Done, Interrupted, TimedOut, Lost };

// How long the compositor may take to answer a question about what it offers, or a
// round trip that tells whether it still runs.
inline constexpr int WaylandAnswerMilliseconds = 5000;

// Dispatches `queue`'s events until `done` is set or `milliseconds` pass, an end signal
// comes or the connection breaks.
WaylandWaited WaitOnQueue(wl_display* display, wl_event_queue* queue, const bool& done, int milliseconds);

// A round trip through `wrapper` (a display proxy whose requests answer on `queue`),
// waited on for WaylandAnswerMilliseconds.
WaylandWaited RoundTripOnQueue(wl_display* display, wl_event_queue* queue, wl_display* wrapper);

// Reads what the compositor sent so far and dispatches `queue`'s events, without
// waiting. False once the connection broke.
bool DispatchQueueWithoutWaiting(wl_display* display, wl_event_queue* queue);
