// A virtual X server for the tests that need a real window system, with an optional
// window manager, and the X programs the tests use to look at the screen and act on it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { Stop(); }

    // Starts Xvfb on a free display with one screen of the size and a black root
    // window, one that does not reset when its clients leave, waits until it answers and
    // points DISPLAY at it. False, with the reason, when it does not within a few seconds.
    bool Start(int width, int height, std::string* pWhy);
    // Starts openbox on the display and waits until it manages the screen.
    bool StartWindowManager(std::string* pWhy);
    // Starts Weston nested on the display (its X11 backend, its output covering the
    // screen, black, without a panel, never blanking) on a socket of its own in
    // XDG_RUNTIME_DIR, and waits until it serves clients. Instead of a window manager.
    bool StartNestedCompositor(std::string* pWhy);
    // Ends the window manager and the server, whatever state they are in.
    void Stop();

    const std::string& Name() const { return name_; }
    // The X server's process, or -1 when none runs.
    pid_t ServerProcess() const { return server_; }
    // The nested compositor's process, or -1 when none runs, and its socket's name
    // (for WAYLAND_DISPLAY).
    pid_t CompositorProcess() const { return compositor_; }
    const std::string& CompositorSocket() const { return compositorSocket_; }

private:
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    pid_t compositor_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::string name_;
    std::string compositorSocket_;
    std::string compositorSettings_;
};

// Asks the child process to end (SIGTERM), ends it by force (SIGKILL) when it has not
// within the time limit, and sets *pProcess to -1. Nothing for a process of 0 or less.
void EndSpawnedProcess(pid_t* pProcess, std::chrono::milliseconds timeLimit);

// Ends the processes that this process forked and that run this same program, the
// servers and tools it started aside.
void EndChildProcessesOfThisProgram();

// True when the program is found on PATH.
bool ProgramInstalled(const std::string& name);

// Runs the command line through the shell, cut off after ten seconds, and gives its
// standard output. False when it did not end with status 0.
bool RunCommand(const std::string& commandLine, std::string* pOutput);

struct Screenshot {
    int width = 0;
    int height = 0;
    // 0x00RRGGBB, row 0 the top row.
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The whole screen, read with xwd. False, with the reason, when it cannot be read.
bool TakeScreenshot(Screenshot* pShot, std::string* pWhy);
