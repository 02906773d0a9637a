// The trial connection to a Wayland compositor, made as libwayland makes it, whose
// round trip must be answered within WindowSystemAnswerLimit: a compositor that accepts
// and never answers would otherwise hold the start for ever.
#pragma once

#include <string>

#include "platform/desktop/display/TrialWait.h"

// Connects to the display `name` (WAYLAND_DISPLAY's value) and awaits one round trip,
// with the limit and the end signals. Why it failed, in libwayland's words where it gave
// some; none when the compositor answered.
Unreachable TryWaylandConnection(const std::string& name);

// The display's socket probed (DisplaySocketProbe), then the trial connection made: why
// the compositor `name` cannot serve, or none when it answers.
Unreachable ReachWaylandDisplay(const std::string& name);
