// The demonstration as the user pays for it on a virtual display (Xvfb with openbox),
// against the bare presenter, a program that does the least needed to show a 640 x 480
// frame full screen through SDL's software renderer at 60 frames a second:
//  - CPU: the processor time of the program and of the X server together, per frame at
//    60 frames a second, at three display sizes; and on Wayland (Weston nested on Xvfb),
//    of the program, the compositor and the X server together, also against the plain
//    Wayland client, the least the compositor needs: a 640 x 480 buffer it scales,
//    only the square damaged, on its toplevel and, as the program's, on a subsurface;
//  - StartUp: from starting the program to its first frame on the screen.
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
#include <memory>
#include <sstream>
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

// Processor time a process (all of its threads) has used so far, from /proc.
double ProcessorSeconds(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields after it do not.
    const std::size_t afterName = text.rfind(')');
    if (afterName == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    // Fields 3 to 13 come before user time (14) and system time (15).
    for (int skipped = 3; skipped <= 13; ++skipped) fields >> field;
    unsigned long long userTicks = 0;
    unsigned long long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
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

    // Asks the program to end, and ends it by force when it does not within a second.
    void EndProgram() { EndSpawnedProcess(&program_, std::chrono::seconds(1)); }

    // The processor time of the program, the X server and the compositor together so far.
    double ProcessorSecondsUsed() const {
        const pid_t compositor = display_.CompositorProcess();
        return ProcessorSeconds(program_) + ProcessorSeconds(display_.ServerProcess()) +
               (compositor > 0 ? ProcessorSeconds(compositor) : 0.0);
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
void ProcessorTimePerFrame(benchmark::State& state, const std::string& program, WindowSystem system,
                           const std::vector<std::string>& arguments = {}) {
    Stage stage;
    std::string why;
    std::chrono::nanoseconds toFirstFrame{};
    if (!stage.Start(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), system, &why) ||
        !stage.Launch(program, arguments, &toFirstFrame, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::this_thread::sleep_for(WarmUp);
    double used = stage.ProcessorSecondsUsed();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = stage.ProcessorSecondsUsed();
        state.SetIterationTime((now - used) / FramesPerSecond);
        used = now;
    }
}

void StartUpTime(benchmark::State& state, const std::string& program) {
    Stage stage;
    std::string why;
    if (!stage.Start(1280, 800, WindowSystem::X11, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        std::chrono::nanoseconds toFirstFrame{};
        if (!stage.Launch(program, {}, &toFirstFrame, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(toFirstFrame).count());
        stage.EndProgram();
    }
}

void BareCpu(benchmark::State& state) {
    ProcessorTimePerFrame(state, "quillmere-bare-presenter", WindowSystem::X11);
}
void ProgramCpu(benchmark::State& state) {
    ProcessorTimePerFrame(state, "quillmere", WindowSystem::X11);
}
void BareCpuWayland(benchmark::State& state) {
    ProcessorTimePerFrame(state, "quillmere-bare-presenter", WindowSystem::Wayland);
}
void ProgramCpuWayland(benchmark::State& state) {
    ProcessorTimePerFrame(state, "quillmere", WindowSystem::Wayland);
}
void PlainCpuWayland(benchmark::State& state) {
    ProcessorTimePerFrame(state, "quillmere-plain-wayland-client", WindowSystem::Wayland);
}
// Weston's pixman renderer filters a subsurface bilinearly and repaints the bounding box
// of its damage, a toplevel with the nearest pixel: this is the program's own case.
void PlainSubsurfaceCpuWayland(benchmark::State& state) {
    ProcessorTimePerFrame(state, "quillmere-plain-wayland-client", WindowSystem::Wayland, {"--subsurface"});
}
void BareStartUp(benchmark::State& state) {
    StartUpTime(state, "quillmere-bare-presenter");
}
void ProgramStartUp(benchmark::State& state) {
    StartUpTime(state, "quillmere");
}

// Five seconds of each program at each size; ten launches of each.
constexpr int CpuSeconds = 5;
constexpr int Launches = 10;
BENCHMARK(BareCpu)
    ->Args({1280, 800})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(CpuSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ProgramCpu)
    ->Args({1280, 800})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(CpuSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BareCpuWayland)
    ->Args({1280, 800})
    ->Args({1920, 1080})
    ->Iterations(CpuSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ProgramCpuWayland)
    ->Args({1280, 800})
    ->Args({1920, 1080})
    ->Iterations(CpuSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainCpuWayland)
    ->Args({1280, 800})
    ->Args({1920, 1080})
    ->Iterations(CpuSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSubsurfaceCpuWayland)
    ->Args({1280, 800})
    ->Args({1920, 1080})
    ->Iterations(CpuSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStartUp)->Iterations(Launches)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramStartUp)->Iterations(Launches)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"ProgramCpu/1280/800", "BareCpu/1280/800", " (target: at most 0.25)"},
                                    {"ProgramCpu/1920/1080", "BareCpu/1920/1080", " (target: at most 0.25)"},
                                    {"ProgramCpu/3840/2160", "BareCpu/3840/2160", " (target: at most 0.25)"},
                                    {"ProgramCpuWayland/1280/800", "BareCpuWayland/1280/800", " (target: at most 0.25)"},
                                    {"ProgramCpuWayland/1920/1080", "BareCpuWayland/1920/1080", " (target: at most 0.25)"},
                                    {"ProgramCpuWayland/1280/800", "PlainCpuWayland/1280/800", " (target: at most 1.5)"},
                                    {"ProgramCpuWayland/1920/1080", "PlainCpuWayland/1920/1080", " (target: at most 1.5)"},
                                    {"ProgramCpuWayland/1280/800", "PlainSubsurfaceCpuWayland/1280/800", ""},
                                    {"ProgramCpuWayland/1920/1080", "PlainSubsurfaceCpuWayland/1920/1080", ""},
                                    {"ProgramStartUp", "BareStartUp", ""}});
}
