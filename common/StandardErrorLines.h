// Lines on standard error, each in one write. The program's own report of a failure is
// remembered until the next line, so that a message box that can be shown nowhere does
// not write the same text a second time.
#pragma once

#include <string>

enum class LineWritten { Yes, WriteFailed, NoMemory };

// From now on every line is headed by this name instead of its writer's own: a program
// run inside another, as the capture tool runs the demonstration, speaks in the name of
// the one the user started.
void HeadEveryLineWith(const std::string& heading);

// Writes "<heading>: <text>" and a line break to standard error in one write and
// flushes it.
LineWritten WriteStandardErrorLine(const std::string& heading, const std::string& text);

// The same, for the program's report of a failure: its text is remembered.
LineWritten WriteReportOnStandardError(const std::string& heading, const std::string& text);

// True, once, when the last line written was the program's report of this text: a
// message of the same text then need not repeat it.
bool ClaimLastReport(const std::string& text);
