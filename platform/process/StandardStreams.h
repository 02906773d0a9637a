// What the desktop services do with the standard streams: make sure they are open at
// start-up, write a message that no box could show, and flush them before the process
// ends.
#pragma once

#include <string>

#include "gfx/D3D8Types.h"

// These two exist on POSIX systems, where a program may be started with a standard
// stream closed and a reader's end ends it by a signal. Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. It must run before
// anything opens a file or a connection: a connection that took descriptor 2 would
// otherwise receive every line meant for standard error. False when a closed one could
// not be opened.
bool OpenClosedStandardStreams();

// Makes a write into a pipe whose reader has gone fail with EPIPE instead of ending
// the process by SIGPIPE, so that a report lost that way leaves the status as it is. A
// program that writes nothing into pipes but its standard streams loses nothing by it;
// a broken display connection still ends as a lost display. False when it failed.
bool KeepStatusOnClosedPipes();

// Writes "<name>: <text>" and a line break to standard error, unless the last line
// written there was the program's report of the same text. The name is the running
// executable's, or fallbackHeading where the system does not say (a web page). E_FAIL
// when the write fails, E_OUTOFMEMORY when there is no memory to make the line.
HRESULT WriteMessageToStandardError(const std::string& fallbackHeading, const std::string& text);

// Flushes standard output and standard error, the C and the C++ streams.
void FlushStandardStreams();

// Flushes the standard streams and ends the process at once with the status, running
// no exit handlers or destructors (in a sanitizer build, after the leak check).
[[noreturn]] void FlushAndEndProcess(int status);
