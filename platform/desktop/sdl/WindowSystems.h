// The window systems the environment names (an X display in DISPLAY, a Wayland
// compositor in WAYLAND_DISPLAY), and a trial connection to each, so that only a real
// window system serves the program and an unreachable one is reported with the
// system's own reason.
#pragma once

#include <string>

// The SDL video drivers of the window systems tried, joined as for SDL's driver hint.
inline constexpr const char* TriedVideoDrivers = "x11,wayland";

// The drivers of a list such as SDL_VIDEODRIVER's ("x11,wayland") that are in `among`,
// a list of the same kind, in the first list's order.
std::string DriversAmong(const std::string& list, const std::string& among);

// Tries a connection to each window system of `among` (a list of their drivers, as
// TriedVideoDrivers) that the environment names and gives the SDL video drivers of
// those that answer, in SDL's own order, joined for its driver hint ("x11",
// "x11,wayland"). When none answers: the empty string, and *pWhy (when not null) gets
// one line that names each display tried and why it could not be reached: `X display
// ":98": /tmp/.X11-unix/X98: No such file or directory`, or the empty string when the
// environment names none.
std::string ReachableVideoDrivers(const std::string& among, std::string* pWhy);

// Whether the display that the SDL video driver `driver` ("x11", "wayland") shows its
// windows on, as the environment names it, answers a trial connection within
// WindowSystemAnswerLimit now. True for a driver whose display is not tried here.
bool VideoDisplayAnswers(const char* driver);
