// The window systems the environment names and which of them answer: each display's
// socket is probed first (DisplaySocketProbe), then the library's own connection is
// tried (the X and the Wayland trial connections), so that only a real window system
// serves the program and an unreachable one is reported with the system's own reason.
#include "platform/desktop/sdl/WindowSystems.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ResultError.h"
#include "platform/desktop/display/DisplaySocketProbe.h"
#include "platform/desktop/display/TrialWait.h"
#include "platform/desktop/wayland/WaylandTrialConnection.h"
#include "platform/desktop/x11/XTrialConnection.h"

namespace {

const char* EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

Unreachable ReachXDisplay(const std::string& name) {
    const Unreachable socketRefused = ProbeXDisplaySocket(name);
    if (socketRefused) return socketRefused;
    return TryXConnection(name);
}

struct WindowSystem {
    const char* variable;
    const char* kind;
    const char* driver;
    Unreachable (*reach)(const std::string& name);
};

// A compositor before an X display: where both are named, the X display is most
// likely the compositor's own X server (Xwayland), one scaling and one copy further
// from the screen.
constexpr WindowSystem Systems[] = {{"WAYLAND_DISPLAY", "Wayland display", "wayland", ReachWaylandDisplay},
                                    {"DISPLAY", "X display", "x11", ReachXDisplay}};

}  // namespace

std::string DriversAmong(const std::string& list, const std::string& among) {
    std::string found;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string driver = list.substr(start, comma - start);
        if (!driver.empty() && ("," + among + ",").find("," + driver + ",") != std::string::npos) {
            found += found.empty() ? driver : "," + driver;
        }
        start = comma + 1;
    }
    return found;
}

std::string ReachableVideoDrivers(const std::string& among, std::string* pWhy) {
    std::string drivers;
    std::string reasons;
    for (const WindowSystem& system : Systems) {
        const char* name = EnvironmentValue(system.variable);
        if (name == nullptr || DriversAmong(system.driver, among).empty()) continue;
        const Unreachable unreachable = system.reach(name);
        // Appended piece by piece: g++ 12 warns, wrongly, on a literal added to a temporary string.
        if (!unreachable) {
            if (!drivers.empty()) drivers += ',';
            drivers += system.driver;
            continue;
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(system.kind) + " \"" + EscapeControlCharacters(name) +
                   "\": " + EscapeControlCharacters(*unreachable);
    }
    if (pWhy != nullptr) *pWhy = reasons;
    return drivers;
}

bool VideoDisplayAnswers(const char* driver) {
    for (const WindowSystem& system : Systems) {
        if (driver == nullptr || std::strcmp(driver, system.driver) != 0) continue;
        const char* name = EnvironmentValue(system.variable);
        return name != nullptr && !system.reach(name);
    }
    return true;
}

TriedDisplays TryDisplays() {
    TriedDisplays tried;
    tried.drivers = ReachableVideoDrivers(TriedVideoDrivers, &tried.unreachable);
    return tried;
}

std::string ServingNotice(const TriedDisplays& tried) {
    if (tried.drivers.empty() || tried.unreachable.empty()) return "";
    const bool wayland = tried.drivers.rfind("wayland", 0) == 0;
    const char* name = EnvironmentValue(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    std::string notice = "cannot reach the display: " + tried.unreachable;
    notice += wayland ? "; the Wayland display \"" : "; the X display \"";
    notice += EscapeControlCharacters(name != nullptr ? name : "");
    notice += "\" serves";
    return notice;
}
