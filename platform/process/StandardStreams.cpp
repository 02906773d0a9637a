// The standard streams for the desktop services: written and flushed.
#include "platform/process/StandardStreams.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "common/StandardErrorLines.h"
#include "gfx/ResultCodes.h"
#include "platform/process/LeakCheck.h"
#include "platform/process/ProgramFolder.h"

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
