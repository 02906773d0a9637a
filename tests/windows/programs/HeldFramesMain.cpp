// The demonstration on the Windows desktop and the system's Direct3D 8, held still after
// each of the frames a test names, so that the test can read that frame off the screen;
// after the last it ends as after a click.
// Usage: quillmere-held-frames.exe SIGNAL_FOLDER FRAME...
// After loop iteration N has presented its frame, the program makes SIGNAL_FOLDER/shown-N
// and waits (30 s at most) for SIGNAL_FOLDER/read-N before it goes on.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ProcessEntry.h"
#include "platform/desktop/win32/Win32Desktop.h"
#include "platform/factory/SystemDirectXFactory.h"

namespace {

constexpr auto LongestWait = std::chrono::seconds(30);
constexpr auto SettlingTime = std::chrono::milliseconds(300);

// The Windows desktop, each call passed on, with a hold after the named frames.
class HoldingDesktop final : public IDesktop {
public:
    HoldingDesktop(Win32Desktop& desktop, std::filesystem::path folder, std::vector<int> frames)
        : desktop_(desktop), folder_(std::move(folder)), frames_(std::move(frames)) {}

    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override {
        events_ = events;
        return desktop_.CreateMainWindow(description, events, pWindow);
    }
    HRESULT ShowWindow(HWND window) override { return desktop_.ShowWindow(window); }
    HRESULT DestroyWindow(HWND window) override { return desktop_.DestroyWindow(window); }
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override {
        return desktop_.MessageBox(owner, text, title);
    }
    HRESULT GetProgramFolder(std::string* pFolder) override { return desktop_.GetProgramFolder(pFolder); }
    HRESULT GetFailureCause(std::string* pCause) override { return desktop_.GetFailureCause(pCause); }
    [[noreturn]] void ExitProcess(int status) override { desktop_.ExitProcess(status); }

    // The frame loop pumps once after each frame it presented.
    HRESULT PumpMessages() override {
        ++frame_;
        if (std::find(frames_.begin(), frames_.end(), frame_) != frames_.end()) {
            Hold();
            if (frame_ == frames_.back() && events_ != nullptr) events_->Click();
        }
        return desktop_.PumpMessages();
    }

private:
    void Hold() {
        // The window system's own messages are handled while the frame is held (Wine
        // maps and shows the window from them); the program's handlers see nothing,
        // since nothing else happens meanwhile.
        const auto settled = std::chrono::steady_clock::now() + SettlingTime;
        while (std::chrono::steady_clock::now() < settled) {
            static_cast<void>(desktop_.PumpMessages());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string number = std::to_string(frame_);
        std::ofstream(folder_ / ("shown-" + number)).put('\n');
        const auto deadline = std::chrono::steady_clock::now() + LongestWait;
        while (!std::filesystem::exists(folder_ / ("read-" + number)) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    Win32Desktop& desktop_;
    const std::filesystem::path folder_;
    const std::vector<int> frames_;
    IWindowEvents* events_ = nullptr;
    int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillmere-held-frames SIGNAL_FOLDER FRAME...\n");
        return 2;
    }
    std::vector<int> frames;
    for (int index = 2; index < argc; ++index) frames.push_back(std::stoi(argv[index]));
    std::sort(frames.begin(), frames.end());
    Win32Desktop desktop;
    HoldingDesktop holding(desktop, argv[1], frames);
    SystemDirectXFactory factory(desktop);
    RunProgram(holding, factory);
}
