// Writes to the standard streams for the desktop services.
#include "platform/desktop/StandardStreams.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "gfx/ResultCodes.h"

HRESULT WriteMessageToStandardError(const std::string& title, const std::string& text) {
    const std::string line = title + ": " + text + "\n";
    if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size()) return E_FAIL;
    if (std::fflush(stderr) != 0) return E_FAIL;
    return D3D_OK;
}

void FlushAndEndProcess(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
