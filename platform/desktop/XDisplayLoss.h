// The loss of the X display while the program runs. Xlib ends the process when its
// connection to the server breaks (the server ended, or another program killed this
// client), and its default error handler ends it too when another program destroyed a
// window that requests still name. With these handlers neither ends the process: the
// display, or the window, is marked lost, and its presents fail with
// D3DERR_DEVICELOST.
#pragma once

#include <X11/Xlib.h>

// Installs the handlers and counts `window` as one of ours: an error about it marks it
// lost instead of ending the process. False when there is no memory to count it.
bool WatchXWindow(Display* display, Window window);

// Whether the connection to the X server broke.
bool XDisplayLost();

// Whether the window was destroyed by another program, or went with the connection.
bool XWindowLost(Window window);
