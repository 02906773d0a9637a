// The scripted desktop's recording, event delivery and end of the process.
#include "tests/support/DesktopDouble.h"

#include "gfx/ResultCodes.h"

// Plays the window system for a test from a script keyed by pump number. CreateMainWindow stores
// the event sink, and each successful PumpMessages then advances the counter and runs what was
// queued for that number. Calls go to the CallLog first, whose injected failure is returned before
// anything else happens; GetFailureCause alone skips the log. The log and the sink are held
// without ownership, so both must outlive their use here.
DesktopDouble::DesktopDouble(CallLog& log) : log_(log) {
    log_.Name(Window(), "window");
}

DesktopDouble::~DesktopDouble() {
    // The log outlives this object, so the name goes before the address can belong to something
    // else.
    log_.Unname(Window());
}

HWND DesktopDouble::Window() const {
    // An opaque handle: only compared, never followed.
    return reinterpret_cast<HWND>(const_cast<char*>(&windowToken_));
}

HRESULT DesktopDouble::CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) {
    const HRESULT injected = log_.Record({"IDesktop::CreateMainWindow",
                                          {Str(description.caption), Dec(description.clientWidth),
                                           Dec(description.clientHeight), Bool(description.showInTaskBar)},
                                          {events},
                                          {}});
    if (FAILED(injected)) return injected;
    if (pWindow == nullptr || events == nullptr) return E_INVALIDARG;
    // Set only once the call has passed both checks, so a refused creation leaves the earlier
    // event target in place.
    events_ = events;
    *pWindow = Window();
    return D3D_OK;
}

HRESULT DesktopDouble::ShowWindow(HWND window) {
    return log_.Record({"IDesktop::ShowWindow", {log_.Describe(window)}, {window}, {}});
}

HRESULT DesktopDouble::DestroyWindow(HWND window) {
    return log_.Record({"IDesktop::DestroyWindow", {log_.Describe(window)}, {window}, {}});
}

HRESULT DesktopDouble::PumpMessages() {
    // A pump that is made to fail returns before the counter moves. Events queued for pump 3
    // therefore arrive at the third pump that succeeds.
    if (const HRESULT injected = log_.Record({"IDesktop::PumpMessages", {}, {}, {}}); FAILED(injected)) {
        return injected;
    }
    const int pump = ++pumps_;
    if (pump >= RunawayPumps) {
        // The form's members are released from destructors as the test unwinds.
        log_.EndFailures();
        throw LoopRanAway{pump};
    }
    // Actions run before the events are looked up, so an action may still queue a click for the
    // very pump it runs in.
    if (auto actions = actionsByPump_.find(pump); actions != actionsByPump_.end()) {
        for (const auto& action : actions->second) action();
    }
    // Without a created window the events of this pump are passed over, and no later pump delivers
    // them.
    if (auto queued = eventsByPump_.find(pump); queued != eventsByPump_.end() && events_ != nullptr) {
        for (const auto& deliver : queued->second) deliver(*events_);
    }
    return D3D_OK;
}

HRESULT DesktopDouble::MessageBox(HWND owner, const std::string& text, const std::string& title) {
    return log_.Record({"IDesktop::MessageBox", {log_.Describe(owner), Str(text), Str(title)}, {owner}, {}});
}

HRESULT DesktopDouble::GetProgramFolder(std::string* pFolder) {
    if (const HRESULT injected = log_.Record({"IDesktop::GetProgramFolder", {}, {}, {}}); FAILED(injected)) {
        return injected;
    }
    if (pFolder == nullptr) return E_INVALIDARG;
    *pFolder = programFolder;
    return D3D_OK;
}

HRESULT DesktopDouble::GetFailureCause(std::string* pCause) {
    if (pCause == nullptr) return E_INVALIDARG;
    *pCause = failureCause;
    return D3D_OK;
}

void DesktopDouble::ExitProcess(int status) {
    // The result is dropped: an injected failure cannot stop the exit, and the throw below keeps
    // the [[noreturn]] promise.
    log_.Record({"IDesktop::ExitProcess", {Dec(status)}, {}, {}});
    // A real process runs nothing after this; here the test unwinds, and the form's
    // members release their objects from destructors, where no failure may be thrown.
    log_.EndFailures();
    throw ProcessEnded{status};
}

void DesktopDouble::QueueClick(int pump) {
    eventsByPump_[pump].push_back([](IWindowEvents& events) { events.Click(); });
}

void DesktopDouble::QueueMouseMove(int pump, std::int16_t button, std::int16_t shift, float x, float y) {
    // The values are captured by copy because delivery happens later, inside PumpMessages. Entries
    // for one pump are appended, so they arrive in queuing order.
    eventsByPump_[pump].push_back(
        [button, shift, x, y](IWindowEvents& events) { events.MouseMove(button, shift, x, y); });
}

void DesktopDouble::AtPump(int pump, std::function<void()> action) {
    actionsByPump_[pump].push_back(std::move(action));
}
