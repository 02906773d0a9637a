// The trial connection to an X display, made as Xlib makes it, which must be answered
// within WindowSystemAnswerLimit: a server that accepts and never answers would
// otherwise hold the start for ever.
#pragma once

#include <string>

#include "platform/desktop/display/TrialWait.h"

// The full X connection to the display `name` ("[protocol/][host]:number[.screen]"), on
// a thread of its own, waited for with the limit and the end signals. Why the server
// did not answer or refused, in the server's own words where it gave them ("the server
// refused the connection: Authorization required, ..."); none when it answered.
Unreachable TryXConnection(const std::string& name);
