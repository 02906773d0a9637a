// The window systems the environment names (an X display in DISPLAY, a Wayland
// compositor in WAYLAND_DISPLAY), and a trial connection to each, so that only a real
// window system serves the program and an unreachable one is reported with the
// system's own reason.
#pragma once

#include <string>

// The SDL video drivers of the window systems tried, joined as for SDL's driver hint, in
// the order they are preferred: a Wayland session names its X server (Xwayland) too,
// and there the compositor's own path serves.
inline constexpr const char* TriedVideoDrivers = "wayland,x11";

// The drivers of a list such as SDL_VIDEODRIVER's ("x11,wayland") that are in `among`,
// a list of the same kind, in the first list's order.
std::string DriversAmong(const std::string& list, const std::string& among);

// Tries a connection to each window system of `among` (a list of their drivers, as
// TriedVideoDrivers) that the environment names and gives the SDL video drivers of
// those that answer, a compositor before an X display, joined for its driver hint
// ("x11", "wayland,x11"). *pWhy (when not null) gets one line that names each display
// tried that could not be reached and why: `X display ":98": /tmp/.X11-unix/X98: No such
// file or directory`, or the empty string when every display named answered (or the
// environment names none).
std::string ReachableVideoDrivers(const std::string& among, std::string* pWhy);

// The window systems of the environment tried: the SDL video drivers of those that
// answer, as ReachableVideoDrivers gives them, and its line on those that do not.
struct TriedDisplays {
    std::string drivers;
    std::string unreachable;
};

// The window systems of the environment tried, each SDL video driver of TriedVideoDrivers.
TriedDisplays TryDisplays();

// One line that names the displays that did not answer and the one that serves in their
// place (the first of `tried.drivers`): "cannot reach the display: X display ":5": …; the
// Wayland display "wayland-0" serves". Empty where every display named answered or none
// serves.
std::string ServingNotice(const TriedDisplays& tried);

// Whether the display that the SDL video driver `driver` ("x11", "wayland") shows its
// windows on, as the environment names it, answers a trial connection within
// WindowSystemAnswerLimit now. True for a driver whose display is not tried here.
bool VideoDisplayAnswers(const char* driver);
