// The progress line: a carriage return and the line again, headed as the tool's lines are.
#include "tools/capture/ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace {

// Often enough to look alive, rarely enough to cost nothing beside a frame.
constexpr std::chrono::milliseconds RewriteInterval(100);

}  // namespace

ProgressLine::ProgressLine(int total, bool shown) : total_(total), shown_(shown) {}

bool ProgressLine::StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void ProgressLine::FrameDone() {
    ++done_;
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (written_ && done_ < total_ && now - lastWrite_ < RewriteInterval) return;
    lastWrite_ = now;
    Write();
}

void ProgressLine::End() {
    if (!shown_ || !written_) return;
    Write();
    std::fputc('\n', stderr);
    std::fflush(stderr);
    written_ = false;
}

void ProgressLine::Write() {
    // The terminal's own "erase to the end of the line" clears what a longer line left.
    std::fprintf(stderr, "\rquillmere-capture: %d of %d frames (%d%%)\033[K", done_, total_,
                 static_cast<int>(100LL * done_ / total_));
    std::fflush(stderr);
    written_ = true;
}
