// The watch over the window-system calls: a real-time timer armed for the outermost
// call, whose signal cuts the connection (shutdown is safe in a handler), and the
// decision what a broken connection leads to.
#include "platform/desktop/display/WindowSystemWatch.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <csignal>
#include <string>

#include "platform/process/StandardStreams.h"

namespace {

// Written by the program, read by the timer's handler.
volatile std::sig_atomic_t watchedDescriptor = -1;
// Written by the timer's handler.
volatile std::sig_atomic_t stoppedAnswering = 0;

int callDepth = 0;
WhenConnectionBreaks innermost = WhenConnectionBreaks::CallerReports;
int endingStatus = 0;
bool timerHandlerSet = false;

extern "C" void CutSilentConnection(int) {
    const int descriptor = watchedDescriptor;
    if (descriptor < 0) return;
    stoppedAnswering = 1;
    // The library's poll on it returns at once, and its next read finds the end.
    shutdown(descriptor, SHUT_RDWR);
}

// False where the system refused the handler: the calls then go unwatched for silence,
// but the end signals still end them.
bool SetTimerHandler() {
    if (timerHandlerSet) return true;
    struct sigaction handler {};
    handler.sa_handler = CutSilentConnection;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    timerHandlerSet = sigaction(SIGALRM, &handler, nullptr) == 0;
    return timerHandlerSet;
}

void ArmTimer(std::chrono::seconds limit) {
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(limit.count());
    static_cast<void>(setitimer(ITIMER_REAL, &timer, nullptr));
}

}  // namespace

void WatchWindowSystemConnection(int descriptor) {
    watchedDescriptor = descriptor;
    if (descriptor >= 0) stoppedAnswering = 0;
}

bool WindowSystemStoppedAnswering() {
    return stoppedAnswering != 0;
}

void SetEndingStatus(int status) {
    endingStatus = status;
}

void WindowSystemConnectionBroke(const char* words) {
    if (callDepth == 0 || innermost == WhenConnectionBreaks::CallerReports) return;
    const int endSignal = ReceivedEndSignal();
    if (endSignal != 0) EndProcessBySignal(endSignal);
    // A line that cannot be written leaves the status to say it.
    if (innermost == WhenConnectionBreaks::ProcessEnds) {
        static_cast<void>(
            WriteMessageToStandardError("quillmere", std::string("the display went away as the program ended: ") + words));
        FlushAndEndProcess(endingStatus);
    }
    static_cast<void>(WriteMessageToStandardError("quillmere", std::string("the display went away: ") + words));
    FlushAndEndProcess(LostDisplayStatus);
}

WindowSystemCall::WindowSystemCall(WhenConnectionBreaks whenBroken) : outer_(innermost) {
    innermost = whenBroken;
    if (callDepth++ == 0 && watchedDescriptor >= 0 && SetTimerHandler()) ArmTimer(WindowSystemAnswerLimit);
}

WindowSystemCall::~WindowSystemCall() {
    innermost = outer_;
    if (--callDepth == 0) ArmTimer(std::chrono::seconds{0});
}
