// Starts and ends Xvfb and openbox for the tests, runs X programs and reads the screen.
#include "tests/platform/desktop/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto StartTimeLimit = std::chrono::seconds(10);
constexpr auto StopTimeLimit = std::chrono::seconds(5);

// Starts the program in a process group of its own, its output thrown away. Every
// argument is prepared before the fork: the child only redirects and executes.
pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The child ends with the test even when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        setpgid(0, 0);
        const int nowhere = open("/dev/null", O_RDWR);
        if (nowhere >= 0) {
            dup2(nowhere, STDIN_FILENO);
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

std::uint32_t ReadBigEndian32(const std::string& data, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    return value;
}

// The 8-bit channel that the mask picks out of the pixel.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    return ((pixel & mask) >> std::countr_zero(mask)) & 0xFF;
}

// An xwd dump: a header of big-endian 32-bit fields, the window name, a colour table
// of 12-byte entries, then the rows of pixels in the header's byte order.
bool ParseWindowDump(const std::string& data, Screenshot* pShot, std::string* pWhy) {
    enum Field {
        HeaderSize = 0,
        FileVersion = 1,
        PixmapFormat = 2,
        PixmapWidth = 4,
        PixmapHeight = 5,
        ByteOrder = 7,
        BitsPerPixel = 11,
        BytesPerLine = 12,
        RedMask = 14,
        GreenMask = 15,
        BlueMask = 16,
        ColourCount = 19,
        FieldCount = 25,
    };
    constexpr std::uint32_t SupportedVersion = 7;
    constexpr std::uint32_t ZPixmap = 2;
    if (data.size() < FieldCount * 4) {
        *pWhy = "the screen dump is too short";
        return false;
    }
    std::uint32_t header[FieldCount];
    for (int field = 0; field < FieldCount; ++field) header[field] = ReadBigEndian32(data, field * 4u);
    // A dump of a screen with windows of several visuals comes in 24-bit pixels.
    const std::uint32_t bitsPerPixel = header[BitsPerPixel];
    if (header[FileVersion] != SupportedVersion || header[PixmapFormat] != ZPixmap ||
        (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        *pWhy = "the screen dump is not a 24- or 32-bit ZPixmap (version " + std::to_string(header[FileVersion]) +
                ", format " + std::to_string(header[PixmapFormat]) + ", " + std::to_string(bitsPerPixel) +
                " bits a pixel)";
        return false;
    }
    const std::uint64_t bytesPerPixel = bitsPerPixel / 8;
    const std::uint64_t width = header[PixmapWidth];
    const std::uint64_t height = header[PixmapHeight];
    const std::uint64_t rowBytes = header[BytesPerLine];
    const std::uint64_t pixelsStart = std::uint64_t{header[HeaderSize]} + std::uint64_t{header[ColourCount]} * 12;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || rowBytes < width * bytesPerPixel ||
        pixelsStart + rowBytes * height > data.size()) {
        *pWhy = "the screen dump's sizes do not fit its length";
        return false;
    }
    const bool leastSignificantFirst = header[ByteOrder] == 0;
    pShot->width = static_cast<int>(width);
    pShot->height = static_cast<int>(height);
    pShot->pixels.assign(width * height, 0);
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::size_t at = pixelsStart + y * rowBytes + x * bytesPerPixel;
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < bytesPerPixel; ++i) {
                const std::uint32_t byte = static_cast<unsigned char>(data[at + i]);
                pixel |= leastSignificantFirst ? byte << (8 * i) : byte << (8 * (bytesPerPixel - 1 - i));
            }
            pShot->pixels[y * width + x] = Channel(pixel, header[RedMask]) << 16 |
                                           Channel(pixel, header[GreenMask]) << 8 | Channel(pixel, header[BlueMask]);
        }
    }
    return true;
}

}  // namespace

void EndSpawnedProcess(pid_t* pProcess, std::chrono::milliseconds timeLimit) {
    if (*pProcess <= 0) return;
    kill(*pProcess, SIGTERM);
    const Clock::time_point deadline = Clock::now() + timeLimit;
    int status = 0;
    while (waitpid(*pProcess, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(*pProcess, SIGKILL);
            waitpid(*pProcess, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *pProcess = -1;
}

void EndChildProcessesOfThisProgram() {
    std::ifstream ownName("/proc/self/comm");
    std::string programName;
    std::getline(ownName, programName);
    const std::string self = std::to_string(getpid());
    std::ifstream children("/proc/self/task/" + self + "/children");
    pid_t child = 0;
    while (children >> child) {
        std::ifstream childName("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        std::getline(childName, name);
        if (name == programName) kill(child, SIGKILL);
    }
}

bool ProgramInstalled(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    const std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The output goes to an unlinked temporary file, not a pipe: a process that this one
// forks meanwhile (SDL shows its message box in one) would keep a pipe open and the
// read would never end.
bool RunCommand(const std::string& commandLine, std::string* pOutput) {
    char path[] = "/tmp/quillmere-desktop-test-XXXXXX";
    const int file = mkostemp(path, O_CLOEXEC);
    if (file < 0) return false;
    unlink(path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, file, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string limited = "timeout -k 2 10 " + commandLine;
    std::string shell = "sh";
    std::string option = "-c";
    char* argv[] = {shell.data(), option.data(), limited.data(), nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (started) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::string output;
    char buffer[65536];
    ssize_t length = 0;
    if (lseek(file, 0, SEEK_SET) == 0) {
        while ((length = read(file, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(length));
    }
    close(file);
    if (pOutput != nullptr) *pOutput = std::move(output);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TakeScreenshot(Screenshot* pShot, std::string* pWhy) {
    std::string dump;
    if (!RunCommand("xwd -root -silent", &dump)) {
        *pWhy = "xwd could not read the screen";
        return false;
    }
    return ParseWindowDump(dump, pShot, pWhy);
}

bool VirtualDisplay::Start(int width, int height, std::string* pWhy) {
    Stop();
    // Xvfb picks a free display number itself and writes it to this pipe when it
    // accepts connections. Without -noreset it would reset each time its last client
    // lets go, and a connection made during the reset fails: a test that starts and
    // ends SDL twice would meet it.
    int readyPipe[2];
    if (pipe(readyPipe) != 0) {
        *pWhy = "no pipe for Xvfb";
        return false;
    }
    fcntl(readyPipe[0], F_SETFD, FD_CLOEXEC);
    server_ =
        Spawn({"Xvfb", "-displayfd", std::to_string(readyPipe[1]), "-screen", "0",
               std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset", "-br"});
    close(readyPipe[1]);

    std::string number;
    const Clock::time_point deadline = Clock::now() + StartTimeLimit;
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{readyPipe[0], POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) break;
        char buffer[16];
        const ssize_t length = read(readyPipe[0], buffer, sizeof buffer);
        if (length <= 0) break;
        number.append(buffer, static_cast<std::size_t>(length));
    }
    close(readyPipe[0]);
    if (server_ <= 0 || number.find('\n') == std::string::npos) {
        Stop();
        *pWhy = "Xvfb did not start";
        return false;
    }
    const std::string displayNumber = number.substr(0, number.find('\n'));
    name_ = ":" + displayNumber;
    width_ = width;
    height_ = height;
    setenv("DISPLAY", name_.c_str(), 1);
    // The server has announced its number; it is ready once a client's request is answered.
    while (!RunCommand("xprop -root WM_NAME", nullptr)) {
        if (Clock::now() >= deadline) {
            Stop();
            *pWhy = "Xvfb started but does not answer";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool VirtualDisplay::StartWindowManager(std::string* pWhy) {
    // openbox announces itself on the root window before it has read its key bindings and
    // settled; the command it runs once started is the sign that it is ready for windows.
    const std::string readyFile = "/tmp/quillmere-openbox-ready-" + std::to_string(getpid()) + "-" + name_.substr(1);
    unlink(readyFile.c_str());
    windowManager_ = Spawn({"openbox", "--sm-disable", "--startup", "touch " + readyFile});
    const Clock::time_point deadline = Clock::now() + StartTimeLimit;
    std::string property;
    while (Clock::now() < deadline) {
        if (access(readyFile.c_str(), F_OK) == 0 && RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK", &property) &&
            property.find("window id") != std::string::npos) {
            unlink(readyFile.c_str());
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    unlink(readyFile.c_str());
    *pWhy = "openbox did not start";
    return false;
}

bool VirtualDisplay::StartNestedCompositor(std::string* pWhy) {
    // A compositor's socket lies in the session's runtime folder; a run without a
    // session gets one of its own.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || access(runtime, W_OK) != 0) {
        char folder[] = "/tmp/quillmere-runtime-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            *pWhy = "no runtime folder for the compositor";
            return false;
        }
        setenv("XDG_RUNTIME_DIR", folder, 1);
        runtime = std::getenv("XDG_RUNTIME_DIR");
    }
    const std::string tag = std::to_string(getpid()) + "-" + name_.substr(1);
    // The shell's own client reads the settings too, after Weston started it; the
    // file stays until the compositor ends.
    compositorSettings_ = std::string(runtime) + "/quillmere-weston-" + tag + ".ini";
    {
        std::ofstream file(compositorSettings_);
        file << "[shell]\nbackground-color=0xff000000\npanel-position=none\n";
        if (!file) {
            *pWhy = "cannot write " + compositorSettings_;
            return false;
        }
    }
    compositorSocket_ = "quillmere-weston-" + tag;
    const std::string socketPath = std::string(runtime) + "/" + compositorSocket_;
    compositor_ = Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(width_),
                         "--height=" + std::to_string(height_), "--idle-time=0", "--config=" + compositorSettings_,
                         "--socket=" + compositorSocket_});
    const Clock::time_point deadline = Clock::now() + StartTimeLimit;
    while (access(socketPath.c_str(), F_OK) != 0) {
        if (Clock::now() >= deadline || waitpid(compositor_, nullptr, WNOHANG) != 0) {
            Stop();
            *pWhy = "weston did not start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The shell paints its black background a moment after the socket appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
}

void VirtualDisplay::Stop() {
    EndSpawnedProcess(&compositor_, StopTimeLimit);
    compositorSocket_.clear();
    if (!compositorSettings_.empty()) unlink(compositorSettings_.c_str());
    compositorSettings_.clear();
    EndSpawnedProcess(&windowManager_, StopTimeLimit);
    EndSpawnedProcess(&server_, StopTimeLimit);
    name_.clear();
}
