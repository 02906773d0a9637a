// Starting and stopping SDL's video subsystem for the desktop.
#pragma once

#include <string>

#include "platform/desktop/sdl/WindowSystems.h"

// Whether SDL's current video driver is the one named ("x11", "wayland").
bool VideoDriverIs(const char* name);

// Gives libdbus an address for the session bus before SDL asks for one, so that no bus
// is started for the program: false when the environment cannot be set.
bool KeepSessionBusFromStarting();

// Starts SDL's video on a window system that answers and shows a window on the screen
// named; false, with the reason in *pWhy, and nothing left started, otherwise. Started,
// *pNotice names a display of the environment's that did not answer while another
// serves, with the reason, in one line; it is empty when none failed. `tried`, when not
// null, is what TryDisplays found a moment before, so that no display is tried twice.
bool StartVideo(std::string* pWhy, std::string* pNotice, const TriedDisplays* tried = nullptr);

// Ends the video subsystem, and all of SDL when nothing else in the process uses it.
void StopVideo();
