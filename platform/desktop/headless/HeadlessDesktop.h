// Desktop services without a display, for tests and the capture tool: input comes from
// a script of clicks and moves, message boxes are recorded and written to standard
// error, and presented frames are kept in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Desktop.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FailureCause.h"
#include "platform/desktop/WindowRegistry.h"
#include "platform/present/Presenter.h"

// Thrown by ExitProcess when the headless desktop is set to give control back to the
// caller instead of ending the process.
struct ProcessExit {
    int status = 0;
};

struct RecordedMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string title;
};

// A copy of a presented frame, rows packed one after the other (pitch = width).
struct CapturedFrame {
    UINT width = 0;
    UINT height = 0;
    UINT presentationInterval = 0;
    std::vector<std::uint32_t> pixels;
};

struct HeadlessWindowState {
    WindowDescription description;
    bool shown = false;
    bool destroyed = false;
};

class HeadlessDesktop final : public IDesktop, public IPresenterSource {
public:
    enum class ExitBehaviour {
        // Flush the standard streams and end the process with the status.
        EndProcess,
        // Throw ProcessExit{status}, so that a test gets control back.
        Throw,
    };
    using PresentCallback = std::function<void(const FrameView& frame, unsigned presentNumber)>;

    HeadlessDesktop();
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;
    ~HeadlessDesktop();

    // The script. An event queued with afterPumps = n waits until n pumps have passed
    // and is dispatched by pump n + 1 (0: by the first pump, like a click made during
    // set-up). Events go to the first window that is not destroyed, in the order they
    // were queued; with no window they are dropped.
    void QueueClick(unsigned afterPumps);
    void QueueMouseMove(unsigned afterPumps, std::int16_t button, std::int16_t shift, float x, float y);
    // How many times PumpMessages has run.
    unsigned PumpCount() const { return pumpCount_; }

    // The folder GetProgramFolder reports; by default the executable's folder.
    void SetProgramFolder(std::string folder);
    void SetExitBehaviour(ExitBehaviour behaviour) { exitBehaviour_ = behaviour; }

    // Called at every successful present with the frame (valid during the call only)
    // and the present's number, counted from 1 over the desktop's life.
    void OnPresent(PresentCallback callback) { presentCallback_ = std::move(callback); }
    // From now on every present fails with D3DERR_DEVICELOST, as when a display is gone.
    void LoseDisplay() { displayLost_ = true; }

    const std::vector<RecordedMessageBox>& MessageBoxes() const { return messageBoxes_; }
    // The frame of the last successful present; empty (0 x 0) before the first.
    const CapturedFrame& LastFrame() const { return lastFrame_; }
    unsigned PresentCount() const { return presentCount_; }
    // What became of a window this desktop made, destroyed ones included; null for a
    // handle it did not make.
    const HeadlessWindowState* WindowState(HWND window) const;

    HRESULT CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) override;
    HRESULT ShowWindow(HWND window) override;
    HRESULT DestroyWindow(HWND window) override;
    HRESULT PumpMessages() override;
    HRESULT MessageBox(HWND owner, const std::string& text, const std::string& title) override;
    HRESULT GetProgramFolder(std::string* pFolder) override;
    // The words of the desktop's own refusals ("a window this desktop did not make, or
    // destroyed"); without a window system, every other failure's code says all.
    HRESULT GetFailureCause(std::string* pCause) override;
    [[noreturn]] void ExitProcess(int status) override;

    IPresenter* PresenterForWindow(HWND window) override;

private:
    class Presenter;
    class Window final : public DesktopWindow {
    public:
        Window(const WindowDescription& description, IWindowEvents* events);
        // A destroyed window is no longer shown.
        void Close() noexcept;

        HeadlessWindowState state;
        IWindowEvents* const events;
    };
    struct ScriptedEvent {
        unsigned afterPumps = 0;
        bool isClick = false;
        std::int16_t button = 0;
        std::int16_t shift = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    HRESULT Present(const FrameView& frame, UINT presentationInterval);

    // Declared before the windows, whose presenters leave their words here, so that it
    // is destroyed after them.
    FailureCause cause_;
    WindowRegistry<Window, Presenter> windows_;
    std::vector<ScriptedEvent> script_;
    unsigned pumpCount_ = 0;
    bool programFolderSet_ = false;
    std::string programFolder_;
    ExitBehaviour exitBehaviour_ = ExitBehaviour::EndProcess;
    PresentCallback presentCallback_;
    bool displayLost_ = false;
    std::vector<RecordedMessageBox> messageBoxes_;
    CapturedFrame lastFrame_;
    // Whether lastFrame_ holds the last frame presented whole.
    bool lastFrameComplete_ = false;
    unsigned presentCount_ = 0;
};
