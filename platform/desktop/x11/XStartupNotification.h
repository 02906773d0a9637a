// The launcher's startup notification on X: the id a launcher hands the program
// (DESKTOP_STARTUP_ID) names the program's window before it is mapped, so that the
// window manager activates it as the launch's window, and once the window shows, the
// launch is ended, so that the launcher stops showing it as starting.
#pragma once

#include <string>

struct SDL_Window;

// Sets the window's _NET_STARTUP_ID to `id`. Nothing where the window is not on an X
// display.
void NameLaunchedWindow(SDL_Window* window, const std::string& id);

// Sends the startup-notification message that ends the launch `id` ("remove: ID=...")
// to the root window, in the pieces the protocol takes. Nothing where the window is not
// on an X display.
void EndLaunch(SDL_Window* window, const std::string& id);
