// The wait on a descriptor with a deadline and the end signals, over ppoll: the end
// signals are blocked while the received one is checked and let through only within the
// poll, so none can slip in between the check and the wait.
#include "platform/process/DescriptorWait.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "platform/process/EndSignals.h"

namespace {

// Blocks the end signals for its life, and gives the mask from before with them let
// through, for the wait.
class EndSignalsBlocked {
public:
    EndSignalsBlocked() {
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGTERM);
        blocked_ = pthread_sigmask(SIG_BLOCK, &ending, &before_) == 0;
        duringWait_ = before_;
        sigdelset(&duringWait_, SIGINT);
        sigdelset(&duringWait_, SIGTERM);
    }
    ~EndSignalsBlocked() {
        if (blocked_) pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    EndSignalsBlocked(const EndSignalsBlocked&) = delete;
    EndSignalsBlocked& operator=(const EndSignalsBlocked&) = delete;

    bool Blocked() const { return blocked_; }
    const sigset_t* DuringWait() const { return &duringWait_; }

private:
    sigset_t before_{};
    sigset_t duringWait_{};
    bool blocked_ = false;
};

timespec AsTimespec(std::chrono::steady_clock::duration left) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    return timespec{static_cast<std::time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace

DescriptorWaitOutcome WaitForDescriptor(int descriptor, short events, std::chrono::steady_clock::time_point deadline) {
    const EndSignalsBlocked signals;
    if (!signals.Blocked()) return DescriptorWaitOutcome::Failed;
    for (;;) {
        if (ReceivedEndSignal() != 0) return DescriptorWaitOutcome::EndSignal;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return DescriptorWaitOutcome::TimedOut;
        pollfd waited{descriptor, events, 0};
        const timespec limit = AsTimespec(left);
        const int ready = ppoll(&waited, 1, &limit, signals.DuringWait());
        if (ready > 0) return DescriptorWaitOutcome::Ready;
        // A signal that is no end signal, or the limit reached: the loop says which.
        if (ready < 0 && errno != EINTR) return DescriptorWaitOutcome::Failed;
    }
}
