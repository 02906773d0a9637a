// A message box shown from a process of its own that cannot outlive the program: the
// box goes when the program ends, whatever ends it, an end signal that arrives while
// the box is open closes it, and so does a display that stops answering. What the box's
// process and its helpers write never reaches the program's streams.
#pragma once

#include <chrono>
#include <functional>

enum class BoxOutcome {
    // show() reported the box shown and closed by the viewer.
    Shown,
    // show() reported it could not show the box, or its process could not be made.
    NotShown,
    // An end signal arrived while the box was open; the box was closed.
    ClosedByEndSignal,
    // The display stopped answering while the box was open; the box was closed.
    ClosedForSilentDisplay,
};

// How long the box may stay open between two questions whether its display still
// answers. The program's wait on a silent display is this plus the question's own
// limit at most.
inline constexpr std::chrono::milliseconds BoxDisplayQuestionInterval{1000};

// Runs show() in a child process that leads a process group of its own, so that every
// process it starts (a window system's box may run in one) belongs to it; its standard
// output and error lead to the null device, so that a helper's warnings stay out of
// the program's lines. Waits for it to end. Should this process end first, however it
// ends (SIGKILL too), the system signals the child, which then ends its whole group. An
// end signal that CatchEndSignals records while the box is open ends the group at once;
// so does displayAnswers() returning false, asked in this process every
// BoxDisplayQuestionInterval while the box is open.
BoxOutcome ShowInBoxProcess(const std::function<bool()>& show, const std::function<bool()>& displayAnswers);

// Whether an end signal closed a box, so that the program ends by that signal.
bool AnEndSignalClosedABox();

// Ends the process by the end signal received, where one came and the program's end is
// the orderly one it asked for (status 0): a shell then sees 128 + its number. A
// failure's status stands, unless the signal came while its box was open and closed it.
// Returns where the process does not end by a signal.
void EndBySignalWhereItAsked(int status);
