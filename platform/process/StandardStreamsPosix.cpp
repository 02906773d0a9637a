// The standard streams at start-up on a POSIX system: opened where closed, and kept
// from ending the process when a reader goes.
#include "platform/process/StandardStreams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

bool OpenClosedStandardStreams() {
    bool allOpen = true;
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is the one just found closed, as the ones below it are open.
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != descriptor) {
            if (opened >= 0) close(opened);
            allOpen = false;
        }
    }
    return allOpen;
}

bool KeepStatusOnClosedPipes() {
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    return sigaction(SIGPIPE, &ignored, nullptr) == 0;
}
