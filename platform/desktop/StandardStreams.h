// What the desktop services write to the standard streams: a message that no box could
// show, and the flush before the process ends.
#pragma once

#include <string>

#include "gfx/D3D8Types.h"

// Writes "<title>: <text>" and a line break to standard error. E_FAIL when the write
// fails, E_OUTOFMEMORY when there is no memory to make the line.
HRESULT WriteMessageToStandardError(const std::string& title, const std::string& text);

// Flushes standard output and standard error (the C and the C++ streams) and ends the
// process at once with the status, running no exit handlers or destructors.
[[noreturn]] void FlushAndEndProcess(int status);
