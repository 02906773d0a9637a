// Desktop services without a display: scripted input, recorded message boxes and
// frames kept in memory.
#include "platform/desktop/headless/HeadlessDesktop.h"

#include <algorithm>
#include <new>
#include <utility>

#include "gfx/ResultCodes.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/WindowRequest.h"
#include "platform/desktop/ProgramFolderAnswer.h"
#include "platform/process/StandardStreams.h"

// Plays scripted input to windows that exist only as state, and keeps presented frames in memory.
// Each window is made together with a presenter, which only forwards to the desktop's Present, so
// windows share one kept frame, one present count and one lost-display flag. A pump takes the due
// events out of the script and hands them to the first live window. Showing, destroying, pumping
// and presenting clear the shared failure cause first, so that its words belong to the latest
// call.
class HeadlessDesktop::Presenter final : public IPresenter {
public:
    explicit Presenter(HeadlessDesktop& desktop) : desktop_(desktop) {}

    HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) override {
        return desktop_.Present(frame, presentationInterval);
    }

private:
    HeadlessDesktop& desktop_;
};

HeadlessDesktop::Window::Window(const WindowDescription& description, IWindowEvents* events) : events(events) {
    state.description = description;
}

// Only marks the state, which stays readable through WindowState after the window is gone.
void HeadlessDesktop::Window::Close() noexcept {
    state.destroyed = true;
    state.shown = false;
}

HeadlessDesktop::HeadlessDesktop() : windows_(cause_) {}
HeadlessDesktop::~HeadlessDesktop() = default;

void HeadlessDesktop::QueueClick(unsigned afterPumps) {
    ScriptedEvent event;
    event.afterPumps = afterPumps;
    event.isClick = true;
    script_.push_back(event);
}

void HeadlessDesktop::QueueMouseMove(unsigned afterPumps, std::int16_t button, std::int16_t shift, float x, float y) {
    script_.push_back(ScriptedEvent{afterPumps, false, button, shift, x, y});
}

void HeadlessDesktop::SetProgramFolder(std::string folder) {
    programFolder_ = std::move(folder);
    // A flag of its own, not a test for an empty string, so that an empty folder can be set and is
    // reported as it is.
    programFolderSet_ = true;
}

const HeadlessWindowState* HeadlessDesktop::WindowState(HWND window) const {
    const Window* found = windows_.Find(window);
    return found == nullptr ? nullptr : &found->state;
}

HRESULT HeadlessDesktop::CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) {
    const HRESULT request = CheckWindowRequest(cause_, description, events, pWindow, WindowSideLimit::AnySize);
    if (FAILED(request)) return request;
    // The registry's room is asked for first, so that running out is answered before a window is
    // made.
    if (FAILED(windows_.Reserve())) return E_OUTOFMEMORY;
    std::unique_ptr<Window> made(new (std::nothrow) Window(description, events));
    std::unique_ptr<Presenter> presenter(new (std::nothrow) Presenter(*this));
    // If only one of the two was made, its unique_ptr frees it on return.
    if (!made || !presenter) return E_OUTOFMEMORY;
    *pWindow = windows_.Add(std::move(made), std::move(presenter));
    return D3D_OK;
}

HRESULT HeadlessDesktop::ShowWindow(HWND window) {
    cause_.Clear();
    Window* found = windows_.FindLive(window);
    if (found == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    found->state.shown = true;
    return D3D_OK;
}

HRESULT HeadlessDesktop::DestroyWindow(HWND window) {
    cause_.Clear();
    return windows_.Destroy(window) ? D3D_OK : cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
}

HRESULT HeadlessDesktop::PumpMessages() {
    cause_.Clear();
    ++pumpCount_;
    // The due events leave the script before any handler runs, so that a handler may
    // queue further events; those wait for a later pump. They are this pump's own, so
    // a handler that pumps again leaves them as they are.
    std::vector<ScriptedEvent> dueEvents;
    // The count already includes this pump. An event with afterPumps 2 stays at pumps 1 and 2 (0
    // and 1 passed) and goes out at pump 3.
    const unsigned passedPumps = pumpCount_ - 1;
    for (const ScriptedEvent& event : script_) {
        if (event.afterPumps <= passedPumps) dueEvents.push_back(event);
    }
    // The same test against the same number as the loop above, so an event is either copied and
    // removed or left waiting, in its order.
    std::erase_if(script_, [passedPumps](const ScriptedEvent& event) { return event.afterPumps <= passedPumps; });

    for (const ScriptedEvent& event : dueEvents) {
        // Looked up for every event: a handler may have destroyed the window.
        const Window* target = windows_.FirstLive();
        // The remaining due events have already left the script, so they are lost, not kept for a
        // later window.
        if (target == nullptr) break;
        IWindowEvents* events = target->events;
        if (event.isClick) {
            events->Click();
        } else {
            events->MouseMove(event.button, event.shift, event.x, event.y);
        }
    }
    return D3D_OK;
}

HRESULT HeadlessDesktop::MessageBox(HWND owner, const std::string& text, const std::string& title) {
    cause_.Clear();
    if (owner != nullptr && windows_.FindLive(owner) == nullptr) {
        return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    }
    // Recorded before it is written, so the box is kept even when standard error fails and that
    // failure is returned.
    try {
        messageBoxes_.push_back(RecordedMessageBox{owner, text, title});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return WriteMessageToStandardError(title, text);
}

HRESULT HeadlessDesktop::GetProgramFolder(std::string* pFolder) {
    cause_.Clear();
    if (pFolder == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NoPlaceForFolder);
    if (!programFolderSet_) return AnswerProgramFolder(cause_, pFolder);
    *pFolder = programFolder_;
    return D3D_OK;
}

HRESULT HeadlessDesktop::GetFailureCause(std::string* pCause) {
    return cause_.Get(pCause);
}

void HeadlessDesktop::ExitProcess(int status) {
    // Leaving by an exception is allowed in a [[noreturn]] function; returning is not.
    if (exitBehaviour_ == ExitBehaviour::Throw) throw ProcessExit{status};
    FlushAndEndProcess(status);
}

IPresenter* HeadlessDesktop::PresenterForWindow(HWND window) {
    return windows_.PresenterFor(window);
}

HRESULT HeadlessDesktop::Present(const FrameView& frame, UINT presentationInterval) {
    cause_.Clear();
    // Tested before the frame is looked at, so a lost display hides a malformed frame; the kept
    // frame and the count stay as they were.
    if (displayLost_) return D3DERR_DEVICELOST;
    if (!FrameIsWellFormed(frame)) return cause_.Refuse(D3DERR_INVALIDCALL, DesktopRefusal::MalformedFrame);
    // The kept frame takes only what changed, unless it is of another size or did not
    // take the frame before.
    const bool whole = frame.changed.IsWhole() || !lastFrameComplete_ || lastFrame_.width != frame.width ||
                       lastFrame_.height != frame.height;
    // Stays false until the copy is done, so that after a failed resize the next frame is taken
    // whole, even if it names only a small change.
    lastFrameComplete_ = false;
    // A resize that fails leaves the previous frame whole, its size included.
    try {
        // Widened before multiplying: with a 64-bit size_t, 65536 x 65536 does not wrap to 0 as it
        // would in 32 bits.
        lastFrame_.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    lastFrame_.width = frame.width;
    lastFrame_.height = frame.height;
    lastFrame_.presentationInterval = presentationInterval;
    KeepChangedRegion(frame, whole, lastFrame_.pixels.data());
    lastFrameComplete_ = true;
    ++presentCount_;
    // Runs last, so the callback already finds this frame in LastFrame and its number in
    // PresentCount.
    if (presentCallback_) presentCallback_(frame, presentCount_);
    return D3D_OK;
}
