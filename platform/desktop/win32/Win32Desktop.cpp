// The Windows desktop's side that implements the program's interfaces: windows by handle,
// their events to the program's handlers, and the process services, over the window
// system's side (SystemWindow.h).
#include "platform/desktop/win32/Win32Desktop.h"

#include <new>
#include <utility>

#include "gfx/ResultCodes.h"
#include "platform/desktop/ProgramFolderAnswer.h"
#include "platform/desktop/WindowRequest.h"
#include "platform/desktop/win32/SystemWindow.h"
#include "platform/process/EndSignals.h"
#include "platform/process/StandardStreams.h"

class Win32Desktop::Window final : public DesktopWindow, public SystemWindowEvents {
public:
    explicit Window(IWindowEvents& events) : events_(events) {}

    void EndRequested() override { events_.Click(); }
    void PointerMoved(std::int16_t buttons, std::int16_t shift, float x, float y) override {
        events_.MouseMove(buttons, shift, x, y);
    }

    // Null once destroyed.
    std::unique_ptr<SystemWindow> system;

private:
    IWindowEvents& events_;
};

Win32Desktop::Win32Desktop() {
    // Ctrl+C, Ctrl+Break and the console's close end the program in order, as the end
    // signals do on Linux. Refused, they keep the system's default: the process ends.
    static_cast<void>(CatchEndSignals());
}
Win32Desktop::~Win32Desktop() = default;

Win32Desktop::Window* Win32Desktop::FindLive(HWND window) const {
    if (window == nullptr) return nullptr;
    for (const auto& made : windows_) {
        if (made.get() == window) return made->system ? made.get() : nullptr;
    }
    return nullptr;
}

HRESULT Win32Desktop::CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) {
    const HRESULT request = CheckWindowRequest(cause_, description, events, pWindow, WindowSideLimit::AnySize);
    if (FAILED(request)) return request;
    *pWindow = nullptr;
    std::unique_ptr<Window> window(new (std::nothrow) Window(*events));
    if (!window) return E_OUTOFMEMORY;
    try {
        windows_.reserve(windows_.size() + 1);
        std::string why;
        // Owned by a window never shown, the window has no task-bar button, which is
        // what this desktop gives whether or not the description asks for one.
        window->system = SystemWindow::Create(description.caption, description.clientWidth,
                                              description.clientHeight, *window, &why);
        if (!window->system) return cause_.Fail(E_FAIL, why.c_str());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *pWindow = window.get();
    windows_.push_back(std::move(window));
    return D3D_OK;
}

HRESULT Win32Desktop::ShowWindow(HWND window) {
    cause_.Clear();
    Window* found = FindLive(window);
    if (found == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    std::string why;
    if (!found->system->Show(&why)) return cause_.Fail(E_FAIL, why.c_str());
    return D3D_OK;
}

HRESULT Win32Desktop::DestroyWindow(HWND window) {
    cause_.Clear();
    Window* found = FindLive(window);
    if (found == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    found->system.reset();
    return D3D_OK;
}

HRESULT Win32Desktop::PumpMessages() {
    cause_.Clear();
    // An end signal counts once, as a click of the first live window.
    if (!endSignalDispatched_ && ReceivedEndSignal() != 0) {
        for (const auto& window : windows_) {
            if (!window->system) continue;
            endSignalDispatched_ = true;
            window->EndRequested();
            // The program ends now; the window system has nothing more to tell it.
            return D3D_OK;
        }
    }
    // Requests that came while no pump ran go first, each as a click. The list is read by
    // index: a handler may make or destroy windows.
    for (std::size_t index = 0; index < windows_.size(); ++index) {
        if (!windows_[index]->system) continue;
        for (int waiting = windows_[index]->system->TakeWaitingEndRequests(); waiting > 0; --waiting) {
            windows_[index]->EndRequested();
        }
    }
    DispatchWaitingMessages();
    return D3D_OK;
}

HRESULT Win32Desktop::MessageBox(HWND owner, const std::string& text, const std::string& title) {
    cause_.Clear();
    const SystemWindow* ownerWindow = nullptr;
    if (owner != nullptr) {
        const Window* found = FindLive(owner);
        if (found == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
        ownerWindow = found->system.get();
    }
    std::string why;
    if (ShowSystemMessageBox(ownerWindow, text, title, &why)) return D3D_OK;
    return WriteMessageToStandardError(title, text);
}

HRESULT Win32Desktop::GetProgramFolder(std::string* pFolder) {
    return AnswerProgramFolder(cause_, pFolder);
}

HRESULT Win32Desktop::GetFailureCause(std::string* pCause) {
    return cause_.Get(pCause);
}

void Win32Desktop::ExitProcess(int status) {
    // The system takes back the windows and the display's mode with the process. The
    // orderly end an end signal asked for ends with that signal's status; a failure's
    // status stands.
    const int endSignal = ReceivedEndSignal();
    if (endSignal != 0 && status == 0) EndProcessBySignal(endSignal);
    FlushAndEndProcess(status);
}

void* Win32Desktop::SystemWindowOf(HWND window) const {
    const Window* found = FindLive(window);
    return found != nullptr ? found->system->Handle() : nullptr;
}
