// Lines on standard error, each in one write. The program's own report of a failure is
// remembered until the next line, so that a message box that can be shown nowhere does
// not write the same text a second time.
#pragma once

#include <string>

enum class LineWritten { Yes, WriteFailed, NoMemory };

// Writes "<heading>: <text>" and a line break to standard error in one write and
// flushes it.
LineWritten WriteStandardErrorLine(const std::string& heading, const std::string& text);

// The same, for the program's report of a failure: its text is remembered.
LineWritten WriteReportOnStandardError(const std::string& heading, const std::string& text);

// True, once, when the last line written was the program's report of this text: a
// message of the same text then need not repeat it.
bool ClaimLastReport(const std::string& text);
