// Lines on standard error and the text of the program's last report.
#include "common/StandardErrorLines.h"

#include <cstdio>
#include <new>

namespace {

// The process has one standard error, so one record of its last line: the text when it
// was the program's report, else empty.
std::string& LastReport() {
    static std::string text;
    return text;
}

// The name that heads every line in place of its writer's own; empty for none.
std::string& HeadingForEveryLine() {
    static std::string heading;
    return heading;
}

}  // namespace

void HeadEveryLineWith(const std::string& heading) {
    HeadingForEveryLine() = heading;
}

LineWritten WriteStandardErrorLine(const std::string& heading, const std::string& text) {
    LastReport().clear();
    std::string line;
    try {
        // One write, so that the line stays whole beside other writers.
        line = (HeadingForEveryLine().empty() ? heading : HeadingForEveryLine()) + ": " + text + "\n";
    } catch (const std::bad_alloc&) {
        return LineWritten::NoMemory;
    }
    if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size() || std::fflush(stderr) != 0) {
        return LineWritten::WriteFailed;
    }
    return LineWritten::Yes;
}

LineWritten WriteReportOnStandardError(const std::string& heading, const std::string& text) {
    const LineWritten written = WriteStandardErrorLine(heading, text);
    if (written != LineWritten::Yes) return written;
    try {
        LastReport() = text;
    } catch (const std::bad_alloc&) {
        // Without the record a message box shown nowhere repeats the line, which loses
        // nothing.
    }
    return LineWritten::Yes;
}

bool ClaimLastReport(const std::string& text) {
    if (text.empty() || LastReport() != text) return false;
    LastReport().clear();
    return true;
}
