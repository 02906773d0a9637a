// A wait on another process that a signal and a deadline both cut short: the one way the
// desktops wait for a window system, so that no wait outlasts its limit and an end
// signal during one is acted on at once.
#pragma once

#include <chrono>

enum class DescriptorWaitOutcome {
    // The descriptor is ready for what was asked (or has an error or a hang-up to read).
    Ready,
    // The deadline passed first.
    TimedOut,
    // An end signal came, during the wait or before it began.
    EndSignal,
    // The system refused the wait; errno says why.
    Failed,
};

// Waits until `descriptor` is ready for `events` (poll's POLLIN, POLLOUT), the deadline
// passes, or an end signal (SIGINT, SIGTERM, as CatchEndSignals catches them) comes,
// whichever is first. A signal that comes just as the wait begins is not missed: the end
// signals are let through only inside the wait itself.
DescriptorWaitOutcome WaitForDescriptor(int descriptor, short events, std::chrono::steady_clock::time_point deadline);
