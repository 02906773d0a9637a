// The demonstration's executable: makes sure the standard streams are open, checks that
// a display can be reached, then runs the program on the desktop that serves it (its own
// on a Wayland compositor, the one over SDL2 otherwise) and the software platform.
#include <memory>
#include <string>

#include "app/ProcessEntry.h"
#include "common/StandardErrorLines.h"
#include "form/FailureReport.h"
#include "platform/desktop/sdl/DesktopChoice.h"
#include "platform/process/StandardStreams.h"
#include "platform/factory/PlatformDirectXFactory.h"

int main() {
    // Before anything opens a file or a connection. Should /dev/null itself fail to
    // open, the program goes on: there is no stream left to say so on.
    static_cast<void>(OpenClosedStandardStreams());
    // A report into a closed pipe is lost, but its status stands. Should this fail, the
    // program goes on: only such a report's status is at stake.
    static_cast<void>(KeepStatusOnClosedPipes());
    // Without a display nothing can be shown; say so before anything else is made.
    std::string why;
    std::unique_ptr<DesktopServices> desktop;
    if (FAILED(OpenDesktop(&desktop, &why))) {
        (void)WriteStandardErrorLine(ProgramName, why);
        return ExitSetUpFailed;
    }
    // A display that did not answer while another serves.
    if (!why.empty()) (void)WriteStandardErrorLine(ProgramName, why);
    PlatformDirectXFactory factory(*desktop, SoftDeviceOptions{});
    RunProgram(*desktop, factory);
}
