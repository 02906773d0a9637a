// A scripted desktop: it records every call in the shared CallLog, delivers the clicks
// and mouse moves a test queued for a given pump, runs a test's action at a given pump,
// and ends the process by throwing ProcessEnded, so that control returns to the test.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gfx/Desktop.h"
#include "tests/support/CallLog.h"

// Thrown by ExitProcess. Not a std::exception, so that no handler of the program takes
// it for a failure.
struct ProcessEnded {
    int status;
};

// Thrown by PumpMessages when the frame loop is still running after RunawayPumps
// pumps, far more than any test queues events for: a loop that a fault of the program
// keeps going would otherwise hang the test program. Not a std::exception either, so
// that it passes the program's handlers on its way to the test.
struct LoopRanAway {
    int pumps;
};
inline constexpr int RunawayPumps = 10000;

class DesktopDouble final : public IDesktop {
public:
    explicit DesktopDouble(CallLog& log);
    ~DesktopDouble();
    DesktopDouble(const DesktopDouble&) = delete;
    DesktopDouble& operator=(const DesktopDouble&) = delete;

    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override;
    HRESULT ShowWindow(HWND window) override;
    HRESULT DestroyWindow(HWND window) override;
    // Counts the pump (the first is pump 1), runs its actions, then dispatches its
    // events in the order they were queued. Pump RunawayPumps throws LoopRanAway.
    HRESULT PumpMessages() override;
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override;
    HRESULT GetProgramFolder(std::string* pFolder) override;
    // Gives failureCause, unlogged: asking for the words is no call the program makes
    // of its window system.
    HRESULT GetFailureCause(std::string* pCause) override;
    [[noreturn]] void ExitProcess(int status) override;

    // Events for pump `pump` (1 = the first).
    void QueueClick(int pump);
    void QueueMouseMove(int pump, std::int16_t button, std::int16_t shift, float x, float y);
    // Runs `action` at the start of pump `pump`, before its events.
    void AtPump(int pump, std::function<void()> action);

    // The handle CreateMainWindow hands out; the log calls it "window".
    HWND Window() const;
    int Pumps() const { return pumps_; }
    IWindowEvents* Events() const { return events_; }

    std::string programFolder = "/opt/quillmere";
    // The words of the latest failure, as a failing window system would leave them.
    std::string failureCause;

private:
    CallLog& log_;
    // Its address is the window handle; the byte itself is never used.
    char windowToken_ = 0;
    IWindowEvents* events_ = nullptr;
    int pumps_ = 0;
    std::map<int, std::vector<std::function<void(IWindowEvents&)>>> eventsByPump_;
    std::map<int, std::vector<std::function<void()>>> actionsByPump_;
};
