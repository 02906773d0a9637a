// The interrupt and terminate signals (Ctrl-C, kill) as a request to end the program in
// order: the first one is kept for the message pump, which ends the frame loop with it,
// and the process then ends by that signal, so that a shell sees 128 + its number (130,
// 143) and a loop of runs stops. A second one ends the process at once, so that a
// program that no longer pumps can still be stopped.
#pragma once

// Catches SIGINT and SIGTERM, each unless the process was started with it ignored (a
// shell's background job). False when the system refused a handler.
bool CatchEndSignals();

// The number of the first end signal received since CatchEndSignals, or 0.
int ReceivedEndSignal();

// Flushes the standard streams and ends the process by the signal's default action;
// should that not end it, with status 128 + the number.
[[noreturn]] void EndProcessBySignal(int number);
