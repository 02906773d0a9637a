// End signals on POSIX systems: a handler that only records the first one, and the end by
// its default action once the program has torn down.
#include "platform/process/EndSignals.h"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/process/LeakCheck.h"
#include "platform/process/StandardStreams.h"

namespace {

constexpr int EndSignalNumbers[] = {SIGINT, SIGTERM};

// Written by the handler only, read by the pump and by any thread that waits (a capture's
// encoders): a lock-free atomic, which a handler may share with every thread.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a handler may only touch a lock-free atomic");
// How many EndSignalEndsAtOnce scopes are open: written by the program, read by the
// handler.
volatile std::sig_atomic_t endAtOnceDepth = 0;

extern "C" void RecordEndSignal(int number) {
    const bool second = receivedSignal.load() != 0;
    if (!second) receivedSignal.store(number);
    if (second || endAtOnceDepth > 0) {
        // End now, by the signal's own action: the signal is let through once the
        // handler returns. Both calls are safe in a handler.
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

}  // namespace

bool CatchEndSignals() {
    bool caught = true;
    for (const int number : EndSignalNumbers) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) != 0) {
            caught = false;
            continue;
        }
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = RecordEndSignal;
        // Each end signal waits while the handler runs for another, so that only one of
        // them can be the first.
        sigemptyset(&handler.sa_mask);
        for (const int blocked : EndSignalNumbers) sigaddset(&handler.sa_mask, blocked);
        // No restart: a call that waits (a write into a full pipe, an open of a pipe
        // without a reader) returns at the signal, so that its caller looks at the
        // received signal before it waits again.
        handler.sa_flags = 0;
        if (sigaction(number, &handler, nullptr) != 0) caught = false;
    }
    return caught;
}

int ReceivedEndSignal() {
    return receivedSignal.load();
}

void EndProcessBySignal(int number) {
    FlushStandardStreams();
    // The signal's default action skips the leak check at exit as std::_Exit does.
    CheckForLeaksBeforeTheEnd();
    std::signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(number);
    std::_Exit(128 + number);
}

EndSignalEndsAtOnce::EndSignalEndsAtOnce() {
    endAtOnceDepth = endAtOnceDepth + 1;
    const int received = receivedSignal.load();
    if (received != 0) EndProcessBySignal(received);
}

EndSignalEndsAtOnce::~EndSignalEndsAtOnce() {
    endAtOnceDepth = endAtOnceDepth - 1;
}
