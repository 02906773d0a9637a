// The socket probe that comes before a trial connection: whether the socket a display's
// name leads to, by the window system's own rules for the names, accepts a connection.
// It tells an unreachable display with the system's reason before a library is asked.
#pragma once

#include <string>

#include "platform/desktop/display/TrialWait.h"

// An X display "[protocol/][host]:number[.screen]" is a local socket for an empty host
// (then TCP on this machine, as Xlib tries last) and TCP port 6000 + number on any other;
// a remote host gets a few seconds to accept. Why it does not accept
// (`/tmp/.X11-unix/X98: No such file or directory`, "not a display name"); none when it does.
Unreachable ProbeXDisplaySocket(const std::string& name);

// A Wayland display is a socket in XDG_RUNTIME_DIR, or the path itself when it starts
// with '/'. Why it does not accept; none when it does.
Unreachable ProbeWaylandDisplaySocket(const std::string& name);
