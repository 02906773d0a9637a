// The process entry: makes the main window and raises its Load event, which runs the
// whole program and ends the process. An error that nothing else trapped is reported
// here, in a message box and on standard error, and ends the process with
// ExitUnhandledError, without the orderly teardown.
#pragma once

#include "form/ExitStatus.h"
#include "gfx/Desktop.h"
#include "gfx/DirectX8.h"

[[noreturn]] void RunProgram(IDesktop& desktop, IDirectXFactory& directX);
