// The demonstration's executable: checks that a display can be reached, then runs the
// program on the desktop services over SDL2 and the software platform.
#include <cstdio>
#include <memory>
#include <string>

#include "app/ProcessEntry.h"
#include "platform/desktop/SdlDesktop.h"
#include "platform/factory/PlatformDirectXFactory.h"

int main() {
    // Without a display nothing can be shown; say so before anything else is made.
    std::string why;
    if (!SdlDesktop::DisplayAvailable(&why)) {
        std::fprintf(stderr, "quillmere: %s\n", why.c_str());
        return ExitSetUpFailed;
    }
    std::unique_ptr<SdlDesktop> desktop;
    if (FAILED(SdlDesktop::Create(&desktop, &why))) {
        std::fprintf(stderr, "quillmere: %s\n", why.c_str());
        return ExitSetUpFailed;
    }
    PlatformDirectXFactory factory(*desktop, SoftDeviceOptions{});
    RunProgram(*desktop, factory);
}
