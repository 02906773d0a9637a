// The statuses the process ends with.
#pragma once

#include <cstdlib>

#include "gfx/Desktop.h"

// The viewer clicked and the program ended in order.
inline constexpr int ExitNormal = 0;
// Set-up failed (Initialise returned false); one line on standard error says why.
inline constexpr int ExitSetUpFailed = 1;
// The hardware lacks an ability the bump mapping needs; a message box said which.
inline constexpr int ExitUnsupportedHardware = 2;
// An error nothing trapped, in the frame loop or before it; reported and ended at once.
inline constexpr int ExitUnhandledError = 3;

// Ends the process through the desktop. The desktop's ExitProcess does not return; the
// compiler cannot see that through the virtual call, and should one return anyway the
// process must still not go on.
[[noreturn]] inline void EndProcess(IDesktop& desktop, int status) {
    desktop.ExitProcess(status);
    std::abort();
}
