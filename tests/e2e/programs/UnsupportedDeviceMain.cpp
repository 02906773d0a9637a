// The demonstration on the real desktop services (its own on Wayland, over SDL2
// elsewhere), with a Direct3D object that lacks the dot-product blend: the program's
// refusal of the device (a message box, or its text on standard error where no box can
// be shown, then status 2) as a user sees it.
#include <cstdio>
#include <memory>
#include <string>

#include "app/ProcessEntry.h"
#include "platform/desktop/sdl/DesktopChoice.h"
#include "platform/process/StandardStreams.h"
#include "tests/support/Direct3DDoubles.h"

int main() {
    static_cast<void>(OpenClosedStandardStreams());
    std::string why;
    std::unique_ptr<DesktopServices> desktop;
    if (FAILED(OpenDesktop(&desktop, &why))) {
        std::fprintf(stderr, "quillmere-unsupported-device: %s\n", why.c_str());
        return 1;
    }
    if (!why.empty()) std::fprintf(stderr, "quillmere-unsupported-device: %s\n", why.c_str());
    DoubleState state;
    state.caps.textureOpCaps &= ~DWORD{D3DTEXOPCAPS_DOTPRODUCT3};
    DirectXFactoryDouble factory(state);
    RunProgram(*desktop, factory);
}
