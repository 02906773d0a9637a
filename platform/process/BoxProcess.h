// A message box shown from a process of its own that cannot outlive the program: the
// box goes when the program ends, whatever ends it, and an end signal that arrives while
// the box is open closes it.
#pragma once

#include <functional>

enum class BoxOutcome {
    // show() reported the box shown and closed by the viewer.
    Shown,
    // show() reported it could not show the box, or its process could not be made.
    NotShown,
    // An end signal arrived while the box was open; the box was closed.
    ClosedByEndSignal,
};

// Runs show() in a child process that leads a process group of its own, so that every
// process it starts (a window system's box may run in one) belongs to it; waits for it
// to end. Should this process end first, however it ends (SIGKILL too), the system
// signals the child, which then ends its whole group. An end signal that CatchEndSignals
// records while the box is open ends the group at once.
BoxOutcome ShowInBoxProcess(const std::function<bool()>& show);

// Whether an end signal closed a box, so that the program ends by that signal.
bool AnEndSignalClosedABox();
