// The writer that never loses a file: a replaced file changes only when the new one is
// whole, keeps its mode and leaves no temporary file; a writer killed before its file is
// in place leaves the old one and, where the file system has unnamed files, no other
// name; a link is written through and
// stays; a write past the file size limit, an abandoned file or a reader that has gone
// leaves the old file as it was; concurrent writers to one name leave one whole file;
// writers of a name that was free never replace one another; an end signal ends a wait
// on a pipe; a failed run takes back only the new files it made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process/EndSignals.h"
#include "tools/capture/OutputFile.h"

namespace {

std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("output-file-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string In(const std::string& name) const { return (folder_ / name).string(); }

    // The names in the folder, temporary files among them.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes the text as a whole file through the writer; the reason on a failure.
    static std::string WriteWhole(const std::string& name, const std::string& text) {
        std::string error;
        const std::unique_ptr<OutputFile> file = OutputFile::Create(name, &error);
        if (file == nullptr || !file->Write(text.data(), text.size(), &error) || !file->Finish(&error) ||
            !file->Commit(&error)) {
            return error;
        }
        return {};
    }

    // True where the folder's file system makes files without a name, which the writer
    // then writes into; elsewhere its temporary file has a name from the start.
    bool TakesUnnamedFiles() const {
        const int descriptor = open(folder_.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (descriptor < 0) return false;
        close(descriptor);
        return true;
    }

    std::filesystem::path folder_;
};

TEST_F(OutputFileTest, AReplacedFileChangesOnlyWhenTheNewOneIsWholeAndKeepsItsMode) {
    std::ofstream(In("frame.png")) << "old";
    chmod(In("frame.png").c_str(), 0640);
    std::string error;
    const std::unique_ptr<OutputFile> file = OutputFile::Create(In("frame.png"), &error);
    ASSERT_NE(file, nullptr) << error;
    ASSERT_TRUE(file->Write("new picture", 11, &error)) << error;
    ASSERT_TRUE(file->Finish(&error)) << error;
    // Whole and flushed, but not yet in place, and without a name where it can be.
    EXPECT_EQ(Contents(In("frame.png")), "old");
    EXPECT_EQ(Names().size(), TakesUnnamedFiles() ? 1u : 2u);
    ASSERT_TRUE(file->Commit(&error)) << error;
    EXPECT_EQ(Contents(In("frame.png")), "new picture");
    EXPECT_EQ(Names(), std::vector<std::string>{"frame.png"});
    struct stat status {};
    ASSERT_EQ(stat(In("frame.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_FALSE(file->IsNew());
}

TEST_F(OutputFileTest, ALinkIsWrittenThroughAndStays) {
    std::filesystem::create_directories(folder_ / "pictures");
    std::ofstream(In("pictures/frame.png")) << "old";
    std::filesystem::create_symlink("pictures/frame.png", folder_ / "link.png");
    std::filesystem::create_symlink("pictures/new.png", folder_ / "dangling.png");
    ASSERT_EQ(WriteWhole(In("link.png"), "through"), "");
    ASSERT_EQ(WriteWhole(In("dangling.png"), "made"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.png"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "dangling.png"));
    EXPECT_EQ(Contents(In("pictures/frame.png")), "through");
    EXPECT_EQ(Contents(In("pictures/new.png")), "made");
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling.png", "link.png", "pictures"}));
}

TEST_F(OutputFileTest, AnAbandonedFileLeavesTheOldOneAndNoTemporary) {
    std::ofstream(In("frame.png")) << "old";
    std::string error;
    {
        const std::unique_ptr<OutputFile> file = OutputFile::Create(In("frame.png"), &error);
        ASSERT_NE(file, nullptr) << error;
        ASSERT_TRUE(file->Write("half", 4, &error)) << error;
    }
    EXPECT_EQ(Contents(In("frame.png")), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"frame.png"});
    // A folder that is not there makes no file at all.
    EXPECT_EQ(OutputFile::Create(In("missing/frame.png"), &error), nullptr);
    EXPECT_NE(error.find("missing/frame.png: the file could not be created (No such file or directory)"),
              std::string::npos)
        << error;
}

TEST_F(OutputFileTest, AWriterKilledBeforeItsFileIsInPlaceLeavesTheOldOneAlone) {
    std::ofstream(In("frame.png")) << "old";
    // Killed after its last write and the sync, the latest moment before the name is given.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        std::string error;
        const std::unique_ptr<OutputFile> file = OutputFile::Create(In("frame.png"), &error);
        if (file != nullptr && file->Write("half", 4, &error) && file->Finish(&error)) raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed before it was killed";
    EXPECT_EQ(Contents(In("frame.png")), "old");
    if (TakesUnnamedFiles()) {
        EXPECT_EQ(Names(), std::vector<std::string>{"frame.png"});
    }
}

// The process's file size limit, lowered for the test, with the signal a write past it
// would raise ignored, as the tool ignores it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(OutputFileTest, AWritePastTheFileSizeLimitFailsWithItsCauseAndLosesNothing) {
    std::ofstream(In("frame.png")) << "old";
    const std::string large(64 * 1024, 'x');
    std::string error;
    {
        const FileSizeLimit limit(1024);
        error = WriteWhole(In("frame.png"), large);
    }
    EXPECT_EQ(error, In("frame.png") +
                         ": the file could not be written (File too large: the process's file size limit stops it)");
    EXPECT_EQ(Contents(In("frame.png")), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"frame.png"});
}

TEST_F(OutputFileTest, ADeviceOrAPipeIsWrittenInPlace) {
    EXPECT_EQ(WriteWhole("/dev/null", "frame"), "");
    // A pipe whose reader has gone: a failure with its cause, not a signal.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const std::string pipeName = "/proc/self/fd/" + std::to_string(ends[1]);
    EXPECT_EQ(WriteWhole(pipeName, "frame"), pipeName + ": the file could not be written (its reader has gone)");
    close(ends[1]);
    std::signal(SIGPIPE, previousHandler);
}

// A writer that waits on a pipe, caught in a process of its own with the end signals
// caught as the tool catches them: the first terminate signal ends the wait, and the call
// fails with its reason instead of waiting on.
TEST_F(OutputFileTest, AnEndSignalEndsAWaitOnAPipe) {
    ASSERT_EQ(mkfifo(In("pipe").c_str(), 0600), 0);
    enum class Wait { ForAReaderToOpen, ForAReaderToRead };
    for (const Wait wait : {Wait::ForAReaderToOpen, Wait::ForAReaderToRead}) {
        SCOPED_TRACE(wait == Wait::ForAReaderToOpen ? "open" : "write");
        // A reader that opens the pipe and never reads it, for the writes.
        int reader = -1;
        if (wait == Wait::ForAReaderToRead) reader = open(In("pipe").c_str(), O_RDONLY | O_NONBLOCK);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            if (!CatchEndSignals()) _exit(2);
            std::string error;
            std::unique_ptr<OutputFile> file = OutputFile::Create(In("pipe"), &error);
            const std::string frame(1 << 20, 'x');
            while (file != nullptr && file->Write(frame.data(), frame.size(), &error)) {
            }
            _exit(error.find("stopped by an end signal") != std::string::npos ||
                          error.find("Interrupted system call") != std::string::npos
                      ? 0
                      : 3);
        }
        usleep(200 * 1000);
        ASSERT_EQ(kill(writer, SIGTERM), 0);
        // The writer ends at once; one still waiting long after is killed and fails the test.
        int status = 0;
        pid_t ended = 0;
        for (int look = 0; look < 100 && ended == 0; ++look) {
            ended = waitpid(writer, &status, WNOHANG);
            if (ended == 0) usleep(50 * 1000);
        }
        if (ended == 0) {
            kill(writer, SIGKILL);
            waitpid(writer, &status, 0);
            ADD_FAILURE() << "the writer still waited after the signal";
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        if (reader >= 0) close(reader);
    }
}

TEST_F(OutputFileTest, ConcurrentWritersToOneNameLeaveOneWholeFile) {
    // Each writer's file is its letter, many times over; a reader that ever sees a mix or
    // a short file has seen a partial write. The name holds a file from the start, which
    // every writer replaces.
    constexpr int Writers = 4;
    constexpr int Rounds = 40;
    constexpr std::size_t Size = 256 * 1024;
    std::ofstream(In("frame.png")) << std::string(Size, 'z');
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0};
    std::thread reader([&] {
        while (writing) {
            const std::string seen = Contents(In("frame.png"));
            if (!seen.empty() && (seen.size() != Size || seen.find_first_not_of(seen[0]) != std::string::npos)) {
                ++failures;
            }
        }
    });
    std::vector<std::thread> writers;
    for (int writer = 0; writer < Writers; ++writer) {
        writers.emplace_back([&, writer] {
            const std::string text(Size, static_cast<char>('a' + writer));
            for (int round = 0; round < Rounds; ++round) {
                if (!WriteWhole(In("frame.png"), text).empty()) ++failures;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    writing = false;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"frame.png"});
}

// Writers that all found the name free, each finished before any puts its file in place:
// one makes the name, every other is refused with the name, and none replaces the file.
TEST_F(OutputFileTest, WritersOfAFreeNameNeverReplaceOneAnother) {
    constexpr int Writers = 4;
    for (const NameAtStart atStart : {NameAtStart::Absent, NameAtStart::Unchecked}) {
        std::filesystem::remove(In("frame.png"));
        std::vector<std::unique_ptr<OutputFile>> files;
        std::string error;
        for (int writer = 0; writer < Writers; ++writer) {
            files.push_back(OutputFile::Create(In("frame.png"), atStart, &error));
            ASSERT_NE(files.back(), nullptr) << error;
            const std::string text(1000, static_cast<char>('a' + writer));
            ASSERT_TRUE(files.back()->Write(text.data(), text.size(), &error) && files.back()->Finish(&error)) << error;
        }
        std::vector<std::string> errors(Writers);
        std::vector<std::thread> committers;
        std::atomic<int> placed{0};
        for (int writer = 0; writer < Writers; ++writer) {
            committers.emplace_back([&, writer] {
                if (files[writer]->Commit(&errors[writer])) ++placed;
            });
        }
        for (std::thread& committer : committers) committer.join();
        EXPECT_EQ(placed, 1);
        int refused = 0;
        for (const std::string& reason : errors) {
            if (reason.empty()) continue;
            ++refused;
            EXPECT_EQ(reason, In("frame.png") +
                                  ": another writer made the file during this run; it is left as that writer made it");
        }
        EXPECT_EQ(refused, Writers - 1);
        const std::string kept = Contents(In("frame.png"));
        EXPECT_EQ(kept.size(), 1000u);
        EXPECT_EQ(kept.find_first_not_of(kept[0]), std::string::npos);
        files.clear();
        EXPECT_EQ(Names(), std::vector<std::string>{"frame.png"});
    }
    // A name that was free at the start and holds a file by the time its writer begins
    // is refused at once, and the file stays as it is.
    std::string error;
    EXPECT_EQ(OutputFile::Create(In("frame.png"), NameAtStart::Absent, &error), nullptr);
    EXPECT_NE(error.find("another writer made the file"), std::string::npos) << error;
}

TEST_F(OutputFileTest, AFailedRunTakesBackOnlyTheNewFilesItMade) {
    std::ofstream(In("replaced.png")) << "old";
    PlacedFiles placed;
    std::string error;
    for (const char* name : {"replaced.png", "new.png", "new-then-overwritten.png"}) {
        std::unique_ptr<OutputFile> file = OutputFile::Create(In(name), &error);
        ASSERT_NE(file, nullptr) << error;
        ASSERT_TRUE(file->Write("run", 3, &error) && file->Finish(&error)) << error;
        ASSERT_TRUE(placed.Place(std::move(file), &error)) << error;
    }
    // Another writer has since put a file of its own under one of the names.
    ASSERT_EQ(WriteWhole(In("new-then-overwritten.png"), "other"), "");
    EXPECT_EQ(placed.FirstNotOwn(),
              In("new-then-overwritten.png") + ": another writer replaced or removed the file during this run");
    placed.TakeBack();
    EXPECT_EQ(Names(), (std::vector<std::string>{"new-then-overwritten.png", "replaced.png"}));
    EXPECT_EQ(Contents(In("replaced.png")), "run");
    EXPECT_EQ(Contents(In("new-then-overwritten.png")), "other");
}

// Numbered pictures are kept by their frames: each one its name still holds is taken
// back, by the pattern's name or, through a link, the file the link leads to.
TEST_F(OutputFileTest, APictureRunTakesBackItsPicturesByTheirFrames) {
    std::filesystem::create_directories(folder_ / "pictures");
    std::filesystem::create_symlink("pictures/linked.png", folder_ / "o4.png");
    PlacedFiles placed(In("o%d.png"));
    std::string error;
    for (int frame = 1; frame <= 4; ++frame) {
        std::unique_ptr<OutputFile> file = OutputFile::Create(In("o" + std::to_string(frame) + ".png"), &error);
        ASSERT_NE(file, nullptr) << error;
        ASSERT_TRUE(file->Write("run", 3, &error) && file->Finish(&error)) << error;
        ASSERT_TRUE(placed.Place(std::move(file), &error, frame)) << error;
    }
    EXPECT_EQ(placed.FirstNotOwn(), "");
    ASSERT_EQ(WriteWhole(In("o2.png"), "other"), "");
    EXPECT_EQ(placed.FirstNotOwn(), In("o2.png") + ": another writer replaced or removed the file during this run");
    placed.TakeBack();
    EXPECT_EQ(Names(), (std::vector<std::string>{"o2.png", "o4.png", "pictures"}));
    EXPECT_EQ(Contents(In("o2.png")), "other");
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "pictures"));
}

}  // namespace
