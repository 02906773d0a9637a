// Starting SDL's video: only a window system that answers may serve, no session bus is
// started for SDL, and a driver that shows no window, or would show it on another
// screen than the one named, is refused with the reason.
#include "platform/desktop/sdl/VideoStart.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/display/WindowSystemWatch.h"
#include "platform/desktop/sdl/WindowSystems.h"
#include "platform/desktop/wayland/WaylandLog.h"
#include "platform/desktop/x11/X11Window.h"

namespace {

bool EnvironmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// SDL's video drivers that show nothing on any screen: the driver's name, or null for a
// driver with a display behind it.
const char* ShowsNoWindow(const char* driver) {
    if (driver == nullptr) return nullptr;
    for (const char* withoutScreen : {"dummy", "evdev", "offscreen"}) {
        if (std::strcmp(driver, withoutScreen) == 0) return withoutScreen;
    }
    return nullptr;
}

}  // namespace

bool VideoDriverIs(const char* name) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, name) == 0;
}

// SDL asks the session's message bus about the screen saver and input methods. Without
// an address for the session bus, libdbus would start a bus of its own (dbus-launch),
// which outlives the program. An address the user gave stands; without one, the
// session's own socket in XDG_RUNTIME_DIR serves where it exists, and no bus otherwise
// ("disabled:" names no transport, so that libdbus neither connects nor starts one).
bool KeepSessionBusFromStarting() {
    if (EnvironmentHas("DBUS_SESSION_BUS_ADDRESS")) return true;
    std::string address = "disabled:";
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder != nullptr && runtimeFolder[0] != '\0') {
        const std::string socketPath = std::string(runtimeFolder) + "/bus";
        struct stat found {};
        if (stat(socketPath.c_str(), &found) == 0 && S_ISSOCK(found.st_mode)) address = "unix:path=" + socketPath;
    }
    return setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1) == 0;
}

// Ends the video subsystem, and all of SDL when nothing else in the process uses it,
// so that what SDL took from the system goes back.
void StopVideo() {
    {
        const WindowSystemCall call(WhenConnectionBreaks::ProcessEnds);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    WatchWindowSystemConnection(-1);
}

bool StartVideo(std::string* pWhy, std::string* pNotice, const TriedDisplays* tried) {
    if (pNotice != nullptr) pNotice->clear();
    // Only the window systems that answer may serve the program; SDL would otherwise
    // fall back to a driver that shows nothing, or wait on a server that does not
    // answer. Drivers the user names are used as named; where they are all window
    // systems tried here, one of them must answer as well.
    const char* usersDrivers = std::getenv("SDL_VIDEODRIVER");
    const bool usersChoice = usersDrivers != nullptr && usersDrivers[0] != '\0';
    if (!usersChoice || DriversAmong(usersDrivers, TriedVideoDrivers) == usersDrivers) {
        TriedDisplays found;
        if (tried == nullptr || usersChoice) {
            found.drivers = ReachableVideoDrivers(usersChoice ? usersDrivers : TriedVideoDrivers, &found.unreachable);
            tried = &found;
        }
        const std::string& drivers = tried->drivers;
        const std::string& unreachable = tried->unreachable;
        // Where the environment names none of the user's window systems, SDL looks for
        // them by its own rules, and says why it found none.
        if (drivers.empty() && !(usersChoice && unreachable.empty())) {
            // No reason at all: the environment names no display to try.
            if (pWhy != nullptr) {
                *pWhy = unreachable.empty() ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                                            : "cannot reach the display: " + unreachable;
            }
            return false;
        }
        if (!usersChoice) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        // A display named that does not answer while another does is said, once: the
        // window then shows where the session may not expect it.
        if (pNotice != nullptr) *pNotice = ServingNotice(*tried);
    }
    // Decorations a full-screen window never shows: without this, on a compositor that
    // draws none itself, SDL loads libdecor's plugin and the toolkit it draws with
    // (cairo, pango, fontconfig). A user's SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR still wins.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    KeepWaylandLinesFromStandardError();
    const WindowSystemCall call(WhenConnectionBreaks::CallerReports);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (pWhy != nullptr) {
            // SDL's words name the driver; libwayland's, where it tried, say why.
            const std::string waylandWords = LastWaylandWords();
            *pWhy = std::string("cannot reach the display: ") + SDL_GetError() +
                    (waylandWords.empty() ? "" : ": " + waylandWords);
        }
        StopVideo();
        return false;
    }
    // A driver that puts its windows nowhere (kept in memory, or on no screen at all)
    // would run the program for ever with nothing to see or click.
    if (const char* driver = ShowsNoWindow(SDL_GetCurrentVideoDriver())) {
        if (pWhy != nullptr) {
            *pWhy = std::string("SDL_VIDEODRIVER names the video driver \"") + driver +
                    "\", which shows no window; the program needs a display";
        }
        StopVideo();
        return false;
    }
    std::string otherScreen;
    if (VideoDriverIs("x11") && !WindowGoesToNamedXScreen(&otherScreen)) {
        if (pWhy != nullptr) *pWhy = "cannot show the window on the screen named: " + otherScreen;
        StopVideo();
        return false;
    }
    return true;
}
