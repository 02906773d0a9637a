// A full-screen window on one monitor of an X screen that has several (the monitors
// RandR 1.5 lists, which SDL 2 does not see: it counts outputs, and one output may show
// two monitors): the window goes on the primary monitor, or the first listed where none
// is primary, placed and sized there before it is first mapped, so that with a window
// manager and without one it covers exactly that monitor.
#pragma once

#include "platform/desktop/FrameFit.h"

struct SDL_Window;

// The monitor's place on the screen. False where the window is not on an X display or
// the server lists no monitor (RandR before 1.5).
bool FullScreenMonitor(SDL_Window* window, FitRectangle* pBounds);

// For a window manager to map: the hidden window is placed over the monitor and sized to
// it, both as the user's own choice and its size fixed, with the full-screen state among
// its properties, so that the manager maps it full screen there and nowhere else.
// Nothing where there is no monitor to go on.
void PlaceFullScreenOnMonitor(SDL_Window* window);

// Once the window is shown: where the manager says it can (_NET_WM_FULLSCREEN_MONITORS
// in its _NET_SUPPORTED), it is asked to keep the window full screen on that monitor
// alone.
void KeepFullScreenOnMonitor(SDL_Window* window);
