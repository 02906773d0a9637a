// The line that shows how far a run of frames has come, on standard error when that is
// a terminal, rewritten in place; elsewhere (a file, a pipe, a log) it writes nothing.
#pragma once

#include <chrono>
#include <string>

class ProgressLine {
public:
    // `shown` decides once whether the line is written at all.
    ProgressLine(int total, bool shown);
    // A frame more is done; the line is rewritten at most a few times a second.
    void FrameDone();
    // Ends the line, so that whatever is written next starts a line of its own.
    void End();

    // True when standard error is a terminal.
    static bool StandardErrorIsTerminal();

private:
    void Write();

    int total_;
    int done_ = 0;
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point lastWrite_;
};
