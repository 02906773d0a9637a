// Writes to the standard streams for the desktop services.
#include "platform/desktop/StandardStreams.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "gfx/ResultCodes.h"

HRESULT WriteMessageToStandardError(const std::string& title, const std::string& text) {
    try {
        // One write, so that the line stays whole beside other writers.
        const std::string line = title + ": " + text + "\n";
        if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size()) return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (std::fflush(stderr) != 0) return E_FAIL;
    return D3D_OK;
}

void FlushAndEndProcess(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
