// Which desktop serves: the trial connections are made once, and a compositor that
// answers gets the program's own Wayland desktop.
#include "platform/desktop/sdl/DesktopChoice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/desktop/sdl/SdlDesktop.h"
#include "platform/desktop/sdl/SdlMessageBox.h"
#include "platform/desktop/sdl/VideoStart.h"
#include "platform/desktop/sdl/WindowSystems.h"
#include "platform/desktop/wayland/WaylandDesktop.h"

HRESULT OpenDesktop(std::unique_ptr<DesktopServices>* pDesktop, std::string* pWhy) {
    if (pDesktop == nullptr) return E_INVALIDARG;
    const char* usersDrivers = std::getenv("SDL_VIDEODRIVER");
    if (usersDrivers != nullptr && usersDrivers[0] != '\0') {
        std::unique_ptr<SdlDesktop> sdl;
        const HRESULT made = SdlDesktop::Create(&sdl, pWhy);
        if (SUCCEEDED(made)) *pDesktop = std::move(sdl);
        return made;
    }
    try {
        const TriedDisplays tried = TryDisplays();
        if (tried.drivers.rfind("wayland", 0) == 0) {
            // A box's toolkit asks the session's message bus for its accessibility bus;
            // without an address it would start a bus that outlives the program.
            if (!KeepSessionBusFromStarting()) {
                if (pWhy != nullptr) {
                    *pWhy = std::string("cannot keep the session bus from starting: ") + std::strerror(errno);
                }
                return E_FAIL;
            }
            std::unique_ptr<WaylandDesktop> wayland;
            const HRESULT made = WaylandDesktop::Create(&wayland, ShowMessageBoxOnCompositor, nullptr);
            if (made == E_OUTOFMEMORY) return made;
            if (SUCCEEDED(made)) {
                if (pWhy != nullptr) *pWhy = ServingNotice(tried);
                *pDesktop = std::move(wayland);
                return D3D_OK;
            }
            // A compositor that lacks what the program's desktop needs (an older shell, no
            // viewports) may still serve SDL's.
        }
        std::unique_ptr<SdlDesktop> sdl;
        const HRESULT made = SdlDesktop::Create(&sdl, pWhy, &tried);
        if (SUCCEEDED(made)) *pDesktop = std::move(sdl);
        return made;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
