// The watch over every call into the window system that may wait on its server: an end
// signal during one ends the process at once, and a server that does not answer within
// WindowSystemAnswerLimit is taken for lost. Its connection is then cut, so that the
// library's wait ends with a broken connection, which the caller reports as a lost
// display, or which ends the process where the library cannot go on (see
// WindowSystemConnectionBroke). Free of any window system's own types, so that each
// presenter can use it.
#pragma once

#include <chrono>

#include "platform/process/EndSignals.h"

// How long a server may stay silent in one call before its display counts as lost.
inline constexpr std::chrono::seconds WindowSystemAnswerLimit{5};

// What a broken connection during a call leads to.
enum class WhenConnectionBreaks {
    // The call returns and its caller reports the loss (a present, the pump).
    CallerReports,
    // The library would wait for ever on the dead connection while the window is shown:
    // the process ends with LostDisplayStatus and one line with the loss's words, or by
    // the end signal that came.
    ProcessEndsReported,
    // The same while the window closes or the video ends: the program was already
    // ending, so the process ends with the status it is ending with (SetEndingStatus)
    // and one line that says the display went meanwhile, or by the end signal that came
    // and no line.
    ProcessEnds,
};

// The status of a display lost where the caller cannot be told: an error nothing
// handled, as a lost device is.
inline constexpr int LostDisplayStatus = 3;

// The descriptor of the connection to the window system's server, which a call that
// outlasts the limit cuts; -1 for none (the video ended).
void WatchWindowSystemConnection(int descriptor);

// Whether a call outlasted the limit and the connection was cut for it.
bool WindowSystemStoppedAnswering();

// The status a broken connection during a ProcessEnds call ends the process with: the
// program's own, once it asked for its end; 0 (the orderly end) before.
void SetEndingStatus(int status);

// Called by the library's handler of a broken connection (Xlib's I/O error handler),
// with the library's words for the loss. Returns during a CallerReports call or outside
// any call; otherwise ends the process as the call's kind says.
void WindowSystemConnectionBroke(const char* words);

// One call into the window system, watched for its life. Calls nest; the outermost sets
// the limit, the innermost what a broken connection leads to.
class WindowSystemCall {
public:
    explicit WindowSystemCall(WhenConnectionBreaks whenBroken);
    ~WindowSystemCall();
    WindowSystemCall(const WindowSystemCall&) = delete;
    WindowSystemCall& operator=(const WindowSystemCall&) = delete;

private:
    EndSignalEndsAtOnce endSignalEndsAtOnce_;
    WhenConnectionBreaks outer_;
};
