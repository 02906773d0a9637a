// End signals on Windows: the console's Ctrl+C and Ctrl+Break, and its close, log-off and
// shut-down, which the system hands a handler on a thread of its own. Each counts as the
// signal the C runtime names it by (SIGINT, SIGBREAK, SIGTERM for the rest), and the
// process ends with 128 + that number, the status a POSIX shell shows for a process that
// a signal ended (EndProcessWindows.cpp).
#include "platform/process/EndSignals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

// Written by the handler's thread, read by the pump and by any thread that waits.
std::atomic<int> receivedSignal{0};
// How many EndSignalEndsAtOnce scopes are open.
std::atomic<int> endAtOnceDepth{0};

int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        default:
            return SIGTERM;
    }
}

BOOL WINAPI RecordEndEvent(DWORD event) {
    const int number = SignalOf(event);
    int none = 0;
    const bool first = receivedSignal.compare_exchange_strong(none, number);
    // A second one, or one inside a wait on another process, ends the process at once,
    // as a signal's default action would.
    if (!first || endAtOnceDepth.load() > 0) TerminateProcess(GetCurrentProcess(), 128 + number);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // After the console's close, a log-off or a shut-down the system ends the process as
    // soon as the handler returns: the handler waits instead, for the orderly end the
    // program makes meanwhile (within the few seconds the system allows).
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

bool CatchEndSignals() {
    // The handler is added once, however often this is called: added twice, it would
    // see every event twice, the second time as a second signal.
    static const bool caught = [] {
        // A window program started from a console has none of its own: it joins the one
        // it was started from, so that Ctrl+C there reaches it. Where there is none, or
        // the process has one already, nothing changes.
        static_cast<void>(AttachConsole(ATTACH_PARENT_PROCESS));
        return SetConsoleCtrlHandler(RecordEndEvent, TRUE) != 0;
    }();
    return caught;
}

int ReceivedEndSignal() {
    return receivedSignal.load();
}

EndSignalEndsAtOnce::EndSignalEndsAtOnce() {
    endAtOnceDepth.fetch_add(1);
    const int received = receivedSignal.load();
    if (received != 0) EndProcessBySignal(received);
}

EndSignalEndsAtOnce::~EndSignalEndsAtOnce() {
    endAtOnceDepth.fetch_sub(1);
}
