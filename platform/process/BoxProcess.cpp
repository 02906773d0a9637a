// The message box's own process: a group of its own, ended with the program by the
// system's parent-death signal, and ended early by an end signal the program receives.
#include "platform/process/BoxProcess.h"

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
extern "C" void EndBoxGroup(int) {
    kill(0, SIGKILL);
}

// The box's process: first tied to the program's life, then the box.
[[noreturn]] void RunBox(pid_t program, const std::function<bool()>& show) {
    struct sigaction ending {};
    ending.sa_handler = EndBoxGroup;
    sigemptyset(&ending.sa_mask);
    // The program's end signals reach the program alone; this group ends through it.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    if (setpgid(0, 0) != 0 || sigaction(SIGTERM, &ending, nullptr) != 0 || sigaction(SIGINT, &ignored, nullptr) != 0 ||
        prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        _exit(BoxWasNotShown);
    }
    // The program may have ended before the death signal was asked for.
    if (getppid() != program) EndBoxGroup(SIGTERM);
    _exit(show() ? BoxWasShown : BoxWasNotShown);
}

}  // namespace

BoxOutcome ShowInBoxProcess(const std::function<bool()>& show) {
    const pid_t program = getpid();
    const pid_t box = fork();
    if (box < 0) return BoxOutcome::NotShown;
    if (box == 0) RunBox(program, show);
    // The group is the box's own from its start, whichever process sets it first.
    static_cast<void>(setpgid(box, box));

    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(box, &status, WNOHANG);
        if (ended == box) break;
        if (ended < 0 && errno != EINTR) return BoxOutcome::NotShown;
        if (ReceivedEndSignal() != 0) {
            static_cast<void>(kill(-box, SIGKILL));
            while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
            }
            endSignalClosedABox = true;
            return BoxOutcome::ClosedByEndSignal;
        }
        const timespec pause{0, EndSignalPollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == BoxWasShown ? BoxOutcome::Shown : BoxOutcome::NotShown;
}

bool AnEndSignalClosedABox() {
    return endSignalClosedABox;
}
