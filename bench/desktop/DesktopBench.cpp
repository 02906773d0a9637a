// The demonstration as the user pays for it on a virtual display (Xvfb with openbox),
// against the bare presenter, a program that does the least needed to show a 640 x 480
// frame full screen through SDL's software renderer at 60 frames a second:
//  - CPU: the processor time of the program and of the X server together, per frame at
//    60 frames a second, at three display sizes; and on Wayland (Weston nested on Xvfb),
//    of the program, the compositor and the X server together, also against the plain
//    Wayland client, the least the compositor needs: a 640 x 480 buffer it scales,
//    only the square damaged, on its toplevel and, as the program's, on a subsurface;
//  - StartUp: from starting the program to its first frame on the screen, on X against
//    the bare presenter and on Wayland against the plain client on a subsurface;
//  - Resident: the program's resident memory a second after its first frame, on Wayland
//    against its own on X.
// The programs lie beside this one. Without Xvfb, openbox (weston for Wayland) or one of
// the programs the benchmarks skip.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/RatioMain.h"
#include "platform/process/ProgramFolder.h"
#include "tests/platform/desktop/VirtualDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FramesPerSecond = 60;
constexpr auto FrameTimeLimit = std::chrono::seconds(10);
constexpr auto WarmUp = std::chrono::seconds(1);
// Each round: three seconds of each program at each size, four launches of each.
constexpr int Rounds = 5;
constexpr int CpuSeconds = 3;
constexpr int Launches = 4;

// Processor time a process (all of its threads, those that ended included) has used so
// far, from the scheduler's own count to the nanosecond. /proc's stat counts in ticks of
// 10 ms, and the program uses about ten of them in the seconds a run measures, so a tick
// more or less moved a round's ratio by a tenth or more. Negative when the process is gone.
double ProcessorSeconds(pid_t process) {
    clockid_t processClock;
    timespec used{};
    if (clock_getcpuclockid(process, &processClock) != 0 || clock_gettime(processClock, &used) != 0) return -1.0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// The resident memory of a process in bytes, from /proc; negative when it is gone.
double ResidentBytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            double kilobytes = -1.0;
            status >> kilobytes;
            return kilobytes * 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return -1.0;
}

enum class WindowSystem { X11, Wayland };

// The environment of a program started on the window system: on Wayland, the
// compositor's socket named and no X display, as a Wayland session starts it.
std::vector<std::string> ProgramEnvironment(WindowSystem system, const std::string& socket) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (system == WindowSystem::Wayland &&
            (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0)) {
            continue;
        }
        environment.push_back(variable);
    }
    if (system == WindowSystem::Wayland) environment.push_back("WAYLAND_DISPLAY=" + socket);
    return environment;
}

// A virtual display with a window manager (or a nested compositor), an X connection to
// look at it, and one of the two programs running on it.
class Stage {
public:
    ~Stage() {
        EndProgram();
        if (connection_ != nullptr) XCloseDisplay(connection_);
    }

    // False, with the reason, when the display cannot be started.
    bool Start(int width, int height, WindowSystem system, std::string* pWhy) {
        const char* manager = system == WindowSystem::X11 ? "openbox" : "weston";
        for (const char* program : {"Xvfb", manager, "xprop", "timeout"}) {
            if (!ProgramInstalled(program)) {
                *pWhy = std::string(program) + " is not installed";
                return false;
            }
        }
        if (!display_.Start(width, height, pWhy)) return false;
        if (system == WindowSystem::X11 ? !display_.StartWindowManager(pWhy) : !display_.StartNestedCompositor(pWhy)) {
            return false;
        }
        system_ = system;
        connection_ = XOpenDisplay(display_.Name().c_str());
        if (connection_ == nullptr) {
            *pWhy = "cannot connect to the virtual display";
            return false;
        }
        // Xvfb starts the pointer in the middle of the screen, the pixel read to see a
        // frame, and Weston draws its pointer into its output there: a screen that never
        // turned black. In the corner the pointer covers no part of either frame.
        XWarpPointer(connection_, None, DefaultRootWindow(connection_), 0, 0, 0, 0, 0, 0);
        XSync(connection_, False);
        width_ = width;
        height_ = height;
        return true;
    }

    // Starts the program (a file beside this one) with its arguments and waits until its
    // frame shows. False, with the reason, when it does not start or shows nothing in time.
    bool Launch(const std::string& name, const std::vector<std::string>& arguments,
                std::chrono::nanoseconds* pToFirstFrame, std::string* pWhy) {
        std::string folder;
        if (FAILED(ExecutableFolder(&folder))) {
            *pWhy = "the benchmark's folder is unknown";
            return false;
        }
        const std::string path = folder + "/" + name;
        if (access(path.c_str(), X_OK) != 0) {
            *pWhy = path + " is not there";
            return false;
        }
        if (!ScreenIsBlack(pWhy)) return false;
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment = ProgramEnvironment(system_, display_.CompositorSocket());
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const Clock::time_point started = Clock::now();
        const bool spawned = posix_spawn(&program_, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned) {
            program_ = -1;
            *pWhy = "cannot start " + path;
            return false;
        }
        while (!FrameShows()) {
            if (Clock::now() - started > FrameTimeLimit || waitpid(program_, nullptr, WNOHANG) != 0) {
                *pWhy = name + " showed no frame";
                EndProgram();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        *pToFirstFrame = Clock::now() - started;
        return true;
    }

    // The resident memory of the program in bytes; negative when it is gone.
    double ProgramResidentBytes() const { return ResidentBytes(program_); }

    // Asks the program to end, and ends it by force when it does not within a second.
    void EndProgram() { EndSpawnedProcess(&program_, std::chrono::seconds(1)); }

    // The processor time of the program, the X server and the compositor together so far.
    // Negative when one of the processes is gone.
    double ProcessorSecondsUsed() const {
        const pid_t compositor = display_.CompositorProcess();
        const double program = ProcessorSeconds(program_);
        const double server = ProcessorSeconds(display_.ServerProcess());
        const double compositing = compositor > 0 ? ProcessorSeconds(compositor) : 0.0;
        if (program < 0.0 || server < 0.0 || compositing < 0.0) return -1.0;
        return program + server + compositing;
    }

private:
    // Points inside the square that every program fills, off its middle: Xvfb starts
    // the pointer in the middle of the screen, and a nested compositor draws its
    // pointer there. The frame's points are scaled to the screen as the frame is.
    bool AnyPointLit() {
        constexpr int FramePoints[][2] = {{240, 160}, {400, 160}, {240, 320}, {400, 320}};
        const double scale = std::min(width_ / 640.0, height_ / 480.0);
        const double left = (width_ - 640 * scale) / 2;
        const double top = (height_ - 480 * scale) / 2;
        for (const auto& point : FramePoints) {
            const int x = static_cast<int>(left + point[0] * scale);
            const int y = static_cast<int>(top + point[1] * scale);
            XImage* image = XGetImage(connection_, DefaultRootWindow(connection_), x, y, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr) continue;
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
            XDestroyImage(image);
            if (pixel != 0) return true;
        }
        return false;
    }

    bool FrameShows() { return AnyPointLit(); }

    // The last program's window may take a moment to go, and a compositor's shell to
    // paint its black background on a loaded machine.
    bool ScreenIsBlack(std::string* pWhy) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (AnyPointLit()) {
            if (Clock::now() > deadline) {
                *pWhy = "the screen is not black before the start";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    VirtualDisplay display_;
    WindowSystem system_ = WindowSystem::X11;
    Display* connection_ = nullptr;
    pid_t program_ = -1;
    int width_ = 0;
    int height_ = 0;
};

// Each iteration is one second of the program running after a warm-up; its time is the
// processor time used meanwhile by the program and the X server, per frame at 60 frames
// a second.
void ProcessorTimePerFrame(benchmark::State& state, const std::string& program, WindowSystem system, int width,
                           int height, const std::vector<std::string>& arguments) {
    Stage stage;
    std::string why;
    std::chrono::nanoseconds toFirstFrame{};
    if (!stage.Start(width, height, system, &why) || !stage.Launch(program, arguments, &toFirstFrame, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::this_thread::sleep_for(WarmUp);
    double used = stage.ProcessorSecondsUsed();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = stage.ProcessorSecondsUsed();
        if (used < 0.0 || now < 0.0) {
            state.SkipWithError("the program, the X server or the compositor ended while measured");
            return;
        }
        state.SetIterationTime((now - used) / FramesPerSecond);
        used = now;
    }
}

void StartUpTime(benchmark::State& state, const std::string& program, WindowSystem system,
                 const std::vector<std::string>& arguments) {
    Stage stage;
    std::string why;
    if (!stage.Start(1280, 800, system, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        std::chrono::nanoseconds toFirstFrame{};
        if (!stage.Launch(program, arguments, &toFirstFrame, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(toFirstFrame).count());
        stage.EndProgram();
    }
}

constexpr const char* Program = "quillmere";
constexpr const char* Bare = "quillmere-bare-presenter";
constexpr const char* PlainWayland = "quillmere-plain-wayland-client";

// Each iteration launches the program and reads its resident memory a second after its
// first frame, once what it makes for its frames is made; the counter is their mean.
void ResidentMemory(benchmark::State& state, WindowSystem system) {
    Stage stage;
    std::string why;
    if (!stage.Start(1280, 800, system, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        std::chrono::nanoseconds toFirstFrame{};
        if (!stage.Launch(Program, {}, &toFirstFrame, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double resident = stage.ProgramResidentBytes();
        stage.EndProgram();
        if (resident < 0.0) {
            state.SkipWithError("the program ended before its memory was read");
            return;
        }
        total += resident;
    }
    state.counters["resident_bytes"] = total / static_cast<double>(state.iterations());
}


// A program the processor time is measured of: its name, the arguments it is started
// with and the name its runs are reported under.
struct MeasuredProgram {
    const char* program;
    std::vector<std::string> arguments;
    std::string name;
};

// The processor time of the program against a baseline's (the bare presenter, or on
// Wayland the plain client) on one window system at one display size.
Comparison ProcessorTimeComparison(WindowSystem system, int width, int height, const MeasuredProgram& baseline,
                                   const std::string& note) {
    const std::string suffix = std::string(system == WindowSystem::Wayland ? "Wayland" : "") + "/" +
                               std::to_string(width) + "/" + std::to_string(height);
    const auto run = [system, width, height](const char* program, const std::vector<std::string>& arguments) {
        return [program, arguments, system, width, height](benchmark::State& state) {
            ProcessorTimePerFrame(state, program, system, width, height, arguments);
        };
    };
    const auto settings = [](benchmark::internal::Benchmark* registered) {
        registered->Iterations(CpuSeconds)->UseManualTime()->Unit(benchmark::kMicrosecond);
    };
    return {{"ProgramCpu" + suffix, run(Program, {})},
            {baseline.name + suffix, run(baseline.program, baseline.arguments)},
            note,
            "",
            settings};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string target = " (target: at most 0.25)";
    const std::string plainTarget = " (target: at most 1.5)";
    const MeasuredProgram bare{Bare, {}, "BareCpu"};
    const MeasuredProgram plain{PlainWayland, {}, "PlainCpu"};
    // Weston's pixman renderer filters a subsurface bilinearly and repaints the bounding
    // box of its damage, a toplevel with the nearest pixel: this is the program's own case.
    const MeasuredProgram plainSubsurface{PlainWayland, {"--subsurface"}, "PlainSubsurfaceCpu"};
    const auto startUpSettings = [](benchmark::internal::Benchmark* registered) {
        registered->Iterations(Launches)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    const std::string about =
        "Runs the demonstration on virtual displays it starts (Xvfb with openbox; Weston nested on Xvfb) against\n"
        "the bare presenter and the plain Wayland client: the processor time per frame of the program with the\n"
        "X server's and the compositor's, at 1280 x 800, 1920 x 1080 and 3840 x 2160, the time from start to\n"
        "the first frame, and the program's resident memory on Wayland against X. Each case skips where Xvfb,\n"
        "openbox or weston is missing. A whole run takes over five minutes; on a terminal a line on standard\n"
        "error shows how far it has come.\n";
    return RunComparisons(
        argc, argv, about,
        {ProcessorTimeComparison(WindowSystem::X11, 1280, 800, bare, target),
         ProcessorTimeComparison(WindowSystem::X11, 1920, 1080, bare, target),
         ProcessorTimeComparison(WindowSystem::X11, 3840, 2160, bare, target),
         ProcessorTimeComparison(WindowSystem::Wayland, 1280, 800, bare, target),
         ProcessorTimeComparison(WindowSystem::Wayland, 1920, 1080, bare, target),
         ProcessorTimeComparison(WindowSystem::Wayland, 1280, 800, plain, plainTarget),
         ProcessorTimeComparison(WindowSystem::Wayland, 1920, 1080, plain, plainTarget),
         ProcessorTimeComparison(WindowSystem::Wayland, 1280, 800, plainSubsurface, ""),
         ProcessorTimeComparison(WindowSystem::Wayland, 1920, 1080, plainSubsurface, ""),
         {{"ProgramStartUp", [](benchmark::State& state) { StartUpTime(state, Program, WindowSystem::X11, {}); }},
          {"BareStartUp", [](benchmark::State& state) { StartUpTime(state, Bare, WindowSystem::X11, {}); }},
          "",
          "",
          startUpSettings},
         // On Wayland the program's start against the least a client shows a frame with,
         // on a subsurface as the program's: the two medians should lie within 40 ms.
         {{"ProgramStartUpWayland",
           [](benchmark::State& state) { StartUpTime(state, Program, WindowSystem::Wayland, {}); }},
          {"PlainSubsurfaceStartUpWayland",
           [](benchmark::State& state) {
               StartUpTime(state, PlainWayland, WindowSystem::Wayland, {"--subsurface"});
           }},
          " (target: the medians at most 40 ms apart)",
          "",
          startUpSettings},
         {{"ProgramResidentWayland", [](benchmark::State& state) { ResidentMemory(state, WindowSystem::Wayland); }},
          {"ProgramResident", [](benchmark::State& state) { ResidentMemory(state, WindowSystem::X11); }},
          " (target: at most 1.25)",
          "resident_bytes",
          [](benchmark::internal::Benchmark* registered) { registered->Iterations(2); }}},
        Rounds);
}
