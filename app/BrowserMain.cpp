// The demonstration in a web page: runs the program on the page's canvas and the
// software platform. The page has put the two pictures into ProgramFolder of the
// in-memory file system before the program starts.
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/ProcessEntry.h"
#include "common/StandardErrorLines.h"
#include "form/FailureReport.h"
#include "platform/desktop/browser/BrowserDesktop.h"
#include "platform/factory/PlatformDirectXFactory.h"

namespace {

// Where the page puts the files that lie beside the program, and the canvas it draws on.
constexpr const char* ProgramFolder = "/quillmere";
constexpr const char* CanvasId = "frame";

}  // namespace

int main() {
    std::string why;
    std::unique_ptr<BrowserDesktop> desktop;
    if (FAILED(BrowserDesktop::Create(CanvasId, ProgramFolder, &desktop, &why))) {
        (void)WriteStandardErrorLine(ProgramName, why);
        // Ended this way, not by returning, so that the page hears of it.
        emscripten_force_exit(ExitSetUpFailed);
    }
    PlatformDirectXFactory factory(*desktop, SoftDeviceOptions{});
    RunProgram(*desktop, factory);
}
