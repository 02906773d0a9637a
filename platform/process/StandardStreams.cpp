// The standard streams for the desktop services: opened where closed, written, flushed.
#include "platform/process/StandardStreams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "common/StandardErrorLines.h"
#include "gfx/ResultCodes.h"
#include "platform/process/LeakCheck.h"
#include "platform/process/ProgramFolder.h"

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

HRESULT WriteMessageToStandardError(const std::string& fallbackHeading, const std::string& text) {
    // The program may have reported the same text on its own line just before.
    if (ClaimLastReport(text)) return D3D_OK;
    // Headed, as is the custom, by the name the program is installed under.
    std::string heading;
    try {
        if (FAILED(ExecutableName(&heading))) heading = fallbackHeading;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    switch (WriteStandardErrorLine(heading, text)) {
        case LineWritten::Yes:
            return D3D_OK;
        case LineWritten::NoMemory:
            return E_OUTOFMEMORY;
        case LineWritten::WriteFailed:
            break;
    }
    return E_FAIL;
}

void FlushStandardStreams() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

void FlushAndEndProcess(int status) {
    FlushStandardStreams();
    CheckForLeaksBeforeTheEnd();
    std::_Exit(status);
}
