// The message box's own process: a group of its own, its output led nowhere, ended with
// the program by the system's parent-death signal, and ended early by an end signal the
// program receives or by a display that no longer answers.
#include "platform/process/BoxProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/process/EndSignals.h"

namespace {

// What the box's process tells by its status.
constexpr int BoxWasShown = 0;
constexpr int BoxWasNotShown = 1;

// How often the waiting program looks for an end signal while the box is open.
constexpr long EndSignalPollNanoseconds = 20'000'000;

bool endSignalClosedABox = false;

// In the box's process, on the program's end: ends the box's whole group, this process
// with it. kill is safe in a handler.
extern "C" void EndOwnGroup(int) {
    kill(0, SIGKILL);
}

// Leads standard output and error to the null device. A box's helper (a toolkit's
// program) warns there about its display and its settings, which are no lines of the
// program's.
bool SilenceOutput() {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return false;
    const bool led = dup2(nowhere, STDOUT_FILENO) == STDOUT_FILENO && dup2(nowhere, STDERR_FILENO) == STDERR_FILENO;
    close(nowhere);
    return led;
}

// Ends the box's group and collects its process.
void EndBoxGroup(pid_t box, int* pStatus) {
    static_cast<void>(kill(-box, SIGKILL));
    while (waitpid(box, pStatus, 0) < 0 && errno == EINTR) {
    }
}

// The box's process: first tied to the program's life, then the box.
[[noreturn]] void RunBox(pid_t program, const std::function<bool()>& show) {
    struct sigaction ending {};
    ending.sa_handler = EndOwnGroup;
    sigemptyset(&ending.sa_mask);
    // The program's end signals reach the program alone; this group ends through it.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    if (setpgid(0, 0) != 0 || sigaction(SIGTERM, &ending, nullptr) != 0 || sigaction(SIGINT, &ignored, nullptr) != 0 ||
        prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || !SilenceOutput()) {
        _exit(BoxWasNotShown);
    }
    // The program may have ended before the death signal was asked for.
    if (getppid() != program) EndOwnGroup(SIGTERM);
    _exit(show() ? BoxWasShown : BoxWasNotShown);
}

}  // namespace

BoxOutcome ShowInBoxProcess(const std::function<bool()>& show, const std::function<bool()>& displayAnswers) {
    const pid_t program = getpid();
    const pid_t box = fork();
    if (box < 0) return BoxOutcome::NotShown;
    if (box == 0) RunBox(program, show);
    // The group is the box's own from its start, whichever process sets it first.
    static_cast<void>(setpgid(box, box));

    int status = 0;
    auto nextQuestion = std::chrono::steady_clock::now() + BoxDisplayQuestionInterval;
    for (;;) {
        const pid_t ended = waitpid(box, &status, WNOHANG);
        if (ended == box) break;
        if (ended < 0 && errno != EINTR) return BoxOutcome::NotShown;
        if (ReceivedEndSignal() != 0) {
            EndBoxGroup(box, &status);
            endSignalClosedABox = true;
            return BoxOutcome::ClosedByEndSignal;
        }
        if (std::chrono::steady_clock::now() >= nextQuestion) {
            if (!displayAnswers()) {
                EndBoxGroup(box, &status);
                return BoxOutcome::ClosedForSilentDisplay;
            }
            nextQuestion = std::chrono::steady_clock::now() + BoxDisplayQuestionInterval;
        }
        const timespec pause{0, EndSignalPollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == BoxWasShown ? BoxOutcome::Shown : BoxOutcome::NotShown;
}

void EndBySignalWhereItAsked(int status) {
    const int endSignal = ReceivedEndSignal();
    if (endSignal != 0 && (status == 0 || AnEndSignalClosedABox())) EndProcessBySignal(endSignal);
}

bool AnEndSignalClosedABox() {
    return endSignalClosedABox;
}
