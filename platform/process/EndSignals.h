// The interrupt and terminate signals (Ctrl-C, kill) as a request to end the program in
// order: the first one is kept for the message pump, which ends the frame loop with it,
// and the process then ends by that signal, so that a shell sees 128 + its number (130,
// 143) and a loop of runs stops. A second one ends the process at once, so that a
// program that no longer pumps can still be stopped. Inside a wait on another process
// (EndSignalEndsAtOnce) the first one ends the process at once.
#pragma once

// Catches SIGINT and SIGTERM, each unless the process was started with it ignored (a
// shell's background job). False when the system refused a handler. A call the signal
// interrupts is not restarted: it fails with EINTR, and its caller tries it again only
// after it has looked at ReceivedEndSignal.
bool CatchEndSignals();

// The number of the first end signal received since CatchEndSignals, or 0.
int ReceivedEndSignal();

// Flushes the standard streams and ends the process by the signal's default action;
// should that not end it, with status 128 + the number.
[[noreturn]] void EndProcessBySignal(int number);

// While one lives, the process is inside a call that waits on another process (a window
// system) that may never answer: the first end signal then ends the process at once by
// its default action, as a second one would, and one received before the scope began
// ends the process as it begins, so that nothing after an end signal waits on a window
// system. Scopes nest.
class EndSignalEndsAtOnce {
public:
    EndSignalEndsAtOnce();
    ~EndSignalEndsAtOnce();
    EndSignalEndsAtOnce(const EndSignalEndsAtOnce&) = delete;
    EndSignalEndsAtOnce& operator=(const EndSignalEndsAtOnce&) = delete;
};
