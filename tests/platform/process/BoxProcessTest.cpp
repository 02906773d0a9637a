// The message box's own process: what its show() reports, that nothing it or its helpers
// write reaches the program's streams, and that a display which stops answering closes
// the box and the helpers it started.
#include "platform/process/BoxProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool Answers() { return true; }

TEST(BoxProcessTest, TheOutcomeIsWhatShowReports) {
    struct Case {
        bool shown;
        BoxOutcome outcome;
    };
    for (const Case& c : {Case{true, BoxOutcome::Shown}, Case{false, BoxOutcome::NotShown}}) {
        EXPECT_EQ(ShowInBoxProcess([&c] { return c.shown; }, Answers), c.outcome);
    }
}

// Standard output and error of this process, led into a file while one lives.
class StreamsCaught {
public:
    StreamsCaught() : file_(std::tmpfile()) {
        std::fflush(nullptr);
        savedOutput_ = dup(STDOUT_FILENO);
        savedError_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StreamsCaught() {
        Release();
        std::fclose(file_);
    }
    // Puts the streams back; what reached them meanwhile.
    std::string Release() {
        if (savedOutput_ >= 0) {
            std::fflush(nullptr);
            dup2(savedOutput_, STDOUT_FILENO);
            dup2(savedError_, STDERR_FILENO);
            close(savedOutput_);
            close(savedError_);
            savedOutput_ = savedError_ = -1;
        }
        std::string text;
        std::rewind(file_);
        for (int character = std::fgetc(file_); character != EOF; character = std::fgetc(file_)) {
            text += static_cast<char>(character);
        }
        return text;
    }

private:
    std::FILE* file_;
    int savedOutput_ = -1;
    int savedError_ = -1;
};

TEST(BoxProcessTest, NothingTheBoxOrItsHelperWritesReachesTheProgramsStreams) {
    StreamsCaught caught;
    const BoxOutcome outcome = ShowInBoxProcess(
        [] {
            std::fputs("the box's own line\n", stderr);
            std::fputs("the box's output\n", stdout);
            std::fflush(nullptr);
            // A helper as a toolkit's box program is one: a process of its own, which
            // warns about its display.
            return std::system("echo 'helper: cannot open display' >&2; echo helper output") == 0;
        },
        Answers);
    const std::string written = caught.Release();
    EXPECT_EQ(outcome, BoxOutcome::Shown);
    EXPECT_EQ(written, "");
}

// Whether the process is gone, or left only for its parent to collect.
bool Ended(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/stat");
    std::string pid;
    std::string name;
    std::string state;
    if (!(status >> pid >> name >> state)) return true;
    return state == "Z" || state == "X";
}

TEST(BoxProcessTest, ADisplayThatStopsAnsweringClosesTheBoxAndItsHelpers) {
    int helperPipe[2];
    ASSERT_EQ(pipe(helperPipe), 0);
    int questions = 0;
    const BoxOutcome outcome = ShowInBoxProcess(
        [&helperPipe]() -> bool {
            // A helper that would show the box for ever, and its pid for the test.
            const pid_t helper = fork();
            if (helper == 0) {
                for (;;) pause();
            }
            static_cast<void>(write(helperPipe[1], &helper, sizeof helper));
            for (;;) pause();
        },
        [&questions] { return ++questions < 2; });
    close(helperPipe[1]);
    pid_t helper = 0;
    ASSERT_EQ(read(helperPipe[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    close(helperPipe[0]);
    EXPECT_EQ(outcome, BoxOutcome::ClosedForSilentDisplay);
    EXPECT_EQ(questions, 2);
    // The helper's end is the system's to collect once its parent, the box, is gone.
    bool ended = false;
    for (int tries = 0; tries < 200 && !ended; ++tries) {
        ended = Ended(helper);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "the box's helper " << helper << " outlived the box";
    EXPECT_FALSE(AnEndSignalClosedABox());
}

}  // namespace
