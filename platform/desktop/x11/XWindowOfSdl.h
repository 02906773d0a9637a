// The X window under a window SDL made, with its display: how the X side's files reach
// SDL's windows. It names Xlib's types, so only x11/ includes it.
#pragma once

#include <X11/Xlib.h>

struct SDL_Window;

struct XWindowOfSdl {
    Display* display = nullptr;
    ::Window window = 0;
};

// A null display where the window is not an X11 one.
XWindowOfSdl XWindowOf(SDL_Window* window);
