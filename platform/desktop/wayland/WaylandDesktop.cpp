// The desktop on a Wayland compositor: the connection with what it binds, the window's
// toplevel and its mapping, the pointer's events kept for the pump, and message boxes in
// a process of their own.
#include "platform/desktop/wayland/WaylandDesktop.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gfx/ResultCodes.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/ProgramFolderAnswer.h"
#include "platform/desktop/WindowRequest.h"
#include "platform/desktop/wayland/WaylandLog.h"
#include "platform/desktop/wayland/WaylandPresenter.h"
#include "platform/desktop/wayland/WaylandTrialConnection.h"
#include "platform/desktop/wayland/WaylandWait.h"
#include "platform/process/BoxProcess.h"
#include "platform/process/EndSignals.h"
#include "platform/process/StandardStreams.h"
#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The name of the program's desktop entry, by which a compositor finds its icon and
// name for the window.
constexpr const char* ApplicationId = "quillmere";
// The pointer's events that the compositor sends at the version bound: enter, leave,
// motion, button, axis, frame, and the axis's source, stop and steps.
constexpr std::uint32_t SeatVersion = 5;
// The input event codes of the mouse's first buttons (BTN_LEFT, BTN_RIGHT, BTN_MIDDLE).
constexpr std::uint32_t LeftButton = 0x110;
constexpr std::uint32_t RightButton = 0x111;
constexpr std::uint32_t MiddleButton = 0x112;

// The bit of a button in a pressed-buttons mask: the first 32 buttons from the left one;
// 0 for any other.
std::uint32_t ButtonBit(std::uint32_t button) {
    return button >= LeftButton && button < LeftButton + 32 ? std::uint32_t{1} << (button - LeftButton) : 0;
}

// The mouse-button state of a move: left 1, right 2, middle 4.
std::int16_t ButtonState(std::uint32_t pressed) {
    std::int16_t state = 0;
    if (pressed & ButtonBit(LeftButton)) state |= 1;
    if (pressed & ButtonBit(RightButton)) state |= 2;
    if (pressed & ButtonBit(MiddleButton)) state |= 4;
    return state;
}

// What the compositor said of a window (the pointer's moves and buttons, the request to
// close it), kept in the order it came until the pump hands it on, so that a handler of
// the program's never runs inside libwayland's dispatch.
struct PendingEvent {
    enum class Kind { Motion, Press, Release, Close } kind;
    // The surface the pointer was over, or the window asked to close.
    wl_surface* surface;
    double x;
    double y;
    std::uint32_t button;
};

// The events of one pump are few; more than this many are dropped, oldest kept.
constexpr std::size_t MostPendingEvents = 256;

}  // namespace

struct WaylandDesktop::Connection {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    // The display as a proxy whose requests put their answers on `queue`.
    wl_display* wrapper = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    xdg_activation_v1* activation = nullptr;
    // The output the compositor announced first, which the window covers.
    wl_output* firstOutput = nullptr;
    // What the window's presenter binds for itself; asked for here so that a compositor
    // that lacks it is known before any window is made.
    bool offersSubsurfaces = false;
    bool offersViewports = false;
    bool offersSharedMemory = false;
    // The surface under the pointer (null for none), where it is there, and the buttons
    // held down.
    wl_surface* pointerFocus = nullptr;
    double pointerX = 0;
    double pointerY = 0;
    std::uint32_t pressedButtons = 0;
    // What the compositor said since the last pump, and what the pump hands on now;
    // both keep their room from pump to pump.
    std::vector<PendingEvent> pending;
    std::vector<PendingEvent> handing;

    void Keep(const PendingEvent& event) {
        if (pending.size() < MostPendingEvents) pending.push_back(event);
    }

    ~Connection() {
        if (pointer != nullptr) wl_pointer_destroy(pointer);
        if (seat != nullptr) wl_seat_destroy(seat);
        if (activation != nullptr) xdg_activation_v1_destroy(activation);
        if (firstOutput != nullptr) wl_output_destroy(firstOutput);
        if (shell != nullptr) xdg_wm_base_destroy(shell);
        if (compositor != nullptr) wl_compositor_destroy(compositor);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
        if (queue != nullptr) wl_event_queue_destroy(queue);
        if (display != nullptr) wl_display_disconnect(display);
    }
};

class WaylandDesktop::Window final : public DesktopWindow {
public:
    Window(const WindowDescription& description, IWindowEvents* events, Connection& connection, wl_surface* surface)
        : caption(description.caption),
          events(events),
          connection(connection),
          surface(surface),
          width(description.clientWidth),
          height(description.clientHeight) {}
    ~Window() { Close(); }

    // Lets go of the surface and its role; the compositor unmaps what it showed.
    void Close() noexcept {
        DestroyRole();
        if (surface != nullptr) wl_surface_destroy(surface);
        surface = nullptr;
    }
    void DestroyRole() noexcept {
        if (toplevel != nullptr) xdg_toplevel_destroy(toplevel);
        if (shellSurface != nullptr) xdg_surface_destroy(shellSurface);
        toplevel = nullptr;
        shellSurface = nullptr;
        configured = false;
        mapped = false;
    }

    const std::string caption;
    IWindowEvents* const events;
    // Where the toplevel's close request is kept for the pump.
    Connection& connection;
    wl_surface* surface;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    // The size the compositor gave the window, in surface units (the description's until
    // it gives one), and the one its latest configure asks for.
    int width;
    int height;
    int askedWidth = 0;
    int askedHeight = 0;
    // Whether the compositor configured the toplevel, and whether the window has a role
    // that shows it.
    bool configured = false;
    bool mapped = false;
    // The buttons pressed over this window and not yet released, one bit per button.
    std::uint32_t pressedButtons = 0;
    Presenter* presenter = nullptr;
};

class WaylandDesktop::Presenter final : public IPresenter {
public:
    Presenter(std::unique_ptr<WaylandPresenter>&& subsurface, const Window& window, FailureCause& cause)
        : subsurface_(std::move(subsurface)), window_(window), cause_(cause) {}

    HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) override {
        cause_.Clear();
        if (Lost()) return D3DERR_DEVICELOST;
        // A hidden window shows nothing; once shown again it shows the next frame whole.
        if (!window_.mapped) {
            subsurface_->ForgetLayout();
            return D3D_OK;
        }
        std::string why;
        const HRESULT result = subsurface_->PresentOnWindow(
            frame, window_.width, window_.height, presentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE, &why);
        if (Lost()) return D3DERR_DEVICELOST;
        return FAILED(result) && !why.empty() ? cause_.Fail(result, why.c_str()) : result;
    }

    bool Lost() const { return lost_ || subsurface_->Lost(); }
    void MarkLost() { lost_ = true; }
    // The window was unmapped: what it showed is gone.
    void ForgetLayout() { subsurface_->ForgetLayout(); }

private:
    std::unique_ptr<WaylandPresenter> subsurface_;
    const Window& window_;
    FailureCause& cause_;
    bool lost_ = false;
};

namespace {

using Connection = WaylandDesktop::Connection;
using Window = WaylandDesktop::Window;

void Ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener ShellListener{Ping};

void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
    auto* connection = static_cast<Connection*>(data);
    connection->pointerFocus = surface;
    connection->pointerX = wl_fixed_to_double(x);
    connection->pointerY = wl_fixed_to_double(y);
    // Every surface of this connection is the program's full-screen window or its frame:
    // no pointer shows over them.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}
void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<Connection*>(data)->pointerFocus = nullptr;
}
void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* connection = static_cast<Connection*>(data);
    connection->pointerX = wl_fixed_to_double(x);
    connection->pointerY = wl_fixed_to_double(y);
    connection->Keep(
        {PendingEvent::Kind::Motion, connection->pointerFocus, connection->pointerX, connection->pointerY, 0});
}
void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    auto* connection = static_cast<Connection*>(data);
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (pressed) {
        connection->pressedButtons |= ButtonBit(button);
    } else {
        connection->pressedButtons &= ~ButtonBit(button);
    }
    connection->Keep({pressed ? PendingEvent::Kind::Press : PendingEvent::Kind::Release, connection->pointerFocus,
                      connection->pointerX, connection->pointerY, button});
}
// The wheel and the grouping of events have no effect.
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener PointerListener{PointerEnter,        PointerLeave, PointerMotion,     PointerButton,
                                          PointerAxis,         PointerFrame, PointerAxisSource, PointerAxisStop,
                                          PointerAxisDiscrete, nullptr};

// A seat that gains a pointer has it followed; one that loses it, not any more.
void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* connection = static_cast<Connection*>(data);
    const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (hasPointer && connection->pointer == nullptr) {
        connection->pointer = wl_seat_get_pointer(seat);
        if (connection->pointer != nullptr) wl_pointer_add_listener(connection->pointer, &PointerListener, connection);
    } else if (!hasPointer && connection->pointer != nullptr) {
        wl_pointer_destroy(connection->pointer);
        connection->pointer = nullptr;
        connection->pointerFocus = nullptr;
        connection->pressedButtons = 0;
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener SeatListener{SeatCapabilities, SeatName};

void AnnounceGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    auto* connection = static_cast<Connection*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, version < highest ? version : highest);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4 &&
        connection->compositor == nullptr) {
        connection->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && connection->shell == nullptr) {
        connection->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        if (connection->shell != nullptr) xdg_wm_base_add_listener(connection->shell, &ShellListener, connection);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection->seat == nullptr) {
        connection->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, SeatVersion));
        if (connection->seat != nullptr) wl_seat_add_listener(connection->seat, &SeatListener, connection);
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && connection->activation == nullptr) {
        connection->activation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && connection->firstOutput == nullptr) {
        // Only named in the request for full screen: its events are not listened to.
        connection->firstOutput = static_cast<wl_output*>(bind(&wl_output_interface, 1));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
        connection->offersSubsurfaces = true;
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        connection->offersViewports = true;
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        connection->offersSharedMemory = true;
    }
}
void RemoveGlobal(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener{AnnounceGlobal, RemoveGlobal};

void ConfigureShellSurface(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* window = static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    // Full screen, the size asked for is the output's; a compositor that leaves it to
    // the window gets the description's.
    if (window->askedWidth > 0 && window->askedHeight > 0) {
        window->width = window->askedWidth;
        window->height = window->askedHeight;
    }
    window->configured = true;
}
const xdg_surface_listener ShellSurfaceListener{ConfigureShellSurface};

void ConfigureToplevel(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    auto* window = static_cast<Window*>(data);
    window->askedWidth = width;
    window->askedHeight = height;
}
void CloseToplevel(void* data, xdg_toplevel*) {
    auto* window = static_cast<Window*>(data);
    window->connection.Keep({PendingEvent::Kind::Close, window->surface, 0, 0, 0});
}
// The shell is bound at version 1, which sends neither bounds nor capabilities.
const xdg_toplevel_listener ToplevelListener{ConfigureToplevel, CloseToplevel, nullptr, nullptr};

// Whether the compositor WAYLAND_DISPLAY names answers a trial connection now.
bool CompositorAnswers() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && name[0] != '\0' && !ReachWaylandDisplay(name);
}

}  // namespace

WaylandDesktop::WaylandDesktop(BoxShower showBox) : windows_(cause_), showBox_(showBox) {}

WaylandDesktop::~WaylandDesktop() {
    windows_.CloseAll();
}

HRESULT WaylandDesktop::Create(std::unique_ptr<WaylandDesktop>* pDesktop, BoxShower showBox, std::string* pWhy) {
    if (pDesktop == nullptr || showBox == nullptr) return E_INVALIDARG;
    const auto fail = [pWhy](const std::string& why) {
        if (pWhy != nullptr) *pWhy = why;
        return E_FAIL;
    };
    if (!CatchEndSignals()) return fail("cannot catch the interrupt and terminate signals");
    KeepWaylandLinesFromStandardError();
    std::unique_ptr<WaylandDesktop> made(new (std::nothrow) WaylandDesktop(showBox));
    if (made) made->connection_.reset(new (std::nothrow) Connection);
    if (!made || !made->connection_) return E_OUTOFMEMORY;
    Connection& connection = *made->connection_;
    try {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        const std::string display = std::string("Wayland display \"") + (name != nullptr ? name : "") + "\"";
        connection.display = wl_display_connect(nullptr);
        if (connection.display == nullptr) {
            const std::string words = LastWaylandWords();
            return fail("cannot reach the display: " + display + ": " + (words.empty() ? std::strerror(errno) : words));
        }
        connection.queue = wl_display_create_queue(connection.display);
        connection.wrapper = connection.queue != nullptr
                                 ? static_cast<wl_display*>(wl_proxy_create_wrapper(connection.display))
                                 : nullptr;
        if (connection.wrapper == nullptr) return fail("cannot make a Wayland event queue");
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(connection.wrapper), connection.queue);
        connection.registry = wl_display_get_registry(connection.wrapper);
        if (connection.registry == nullptr ||
            wl_registry_add_listener(connection.registry, &RegistryListener, &connection) != 0) {
            return fail("cannot ask the " + display + " what it offers");
        }
        // Everything announced comes before the answer to a round trip, and the seat's
        // capabilities before the answer to a second.
        if (RoundTripOnQueue(connection.display, connection.queue, connection.wrapper) != WaylandWaited::Done ||
            RoundTripOnQueue(connection.display, connection.queue, connection.wrapper) != WaylandWaited::Done) {
            return fail("the " + display + " did not say what it offers");
        }
        if (connection.compositor == nullptr || connection.shell == nullptr || !connection.offersSubsurfaces ||
            !connection.offersViewports || !connection.offersSharedMemory) {
            return fail("the " + display + " offers no shell, shared memory, subsurfaces or viewports");
        }
        connection.pending.reserve(MostPendingEvents);
        connection.handing.reserve(MostPendingEvents);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *pDesktop = std::move(made);
    return D3D_OK;
}

bool WaylandDesktop::DisplayLost() const {
    bool lost = wl_display_get_error(connection_->display) != 0;
    windows_.ForEachPresenter([&lost](const Presenter& presenter) { lost = lost || presenter.Lost(); });
    return lost;
}

void WaylandDesktop::LoseDisplay() {
    windows_.ForEachPresenter([](Presenter& presenter) { presenter.MarkLost(); });
}

HRESULT WaylandDesktop::CreateMainWindow(const WindowDescription& description, IWindowEvents* events, HWND* pWindow) {
    const HRESULT request =
        CheckWindowRequest(cause_, description, events, pWindow, WindowSideLimit::UpToLargestFrameSide);
    if (FAILED(request)) return request;
    if (DisplayLost()) return D3DERR_DEVICELOST;
    // Room first, so that once the window exists nothing can fail but the objects that
    // take it.
    if (FAILED(windows_.Reserve())) return E_OUTOFMEMORY;
    Connection& connection = *connection_;
    wl_surface* surface = wl_compositor_create_surface(connection.compositor);
    if (surface == nullptr) return cause_.Fail(E_FAIL, "cannot make the window's surface");
    std::unique_ptr<Window> window(new (std::nothrow) Window(description, events, connection, surface));
    if (!window) {
        wl_surface_destroy(surface);
        return E_OUTOFMEMORY;
    }
    std::string why;
    std::unique_ptr<WaylandPresenter> subsurface = WaylandPresenter::Create(connection.display, surface, &why);
    if (!subsurface) return cause_.Fail(E_FAIL, why.c_str());
    std::unique_ptr<Presenter> presenter(new (std::nothrow) Presenter(std::move(subsurface), *window, cause_));
    if (!presenter) return E_OUTOFMEMORY;
    window->presenter = presenter.get();
    *pWindow = windows_.Add(std::move(window), std::move(presenter));
    return D3D_OK;
}

bool WaylandDesktop::Map(Window& window) {
    Connection& connection = *connection_;
    window.shellSurface = xdg_wm_base_get_xdg_surface(connection.shell, window.surface);
    window.toplevel = window.shellSurface != nullptr ? xdg_surface_get_toplevel(window.shellSurface) : nullptr;
    if (window.toplevel == nullptr) {
        window.DestroyRole();
        return false;
    }
    xdg_surface_add_listener(window.shellSurface, &ShellSurfaceListener, &window);
    xdg_toplevel_add_listener(window.toplevel, &ToplevelListener, &window);
    xdg_toplevel_set_title(window.toplevel, window.caption.c_str());
    xdg_toplevel_set_app_id(window.toplevel, ApplicationId);
    // On the first output: a compositor left to choose may choose another, or the one
    // under the pointer.
    xdg_toplevel_set_fullscreen(window.toplevel, connection.firstOutput);
    // The launcher's token names the window it started, so that the compositor
    // activates it.
    const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
    if (token != nullptr && token[0] != '\0' && connection.activation != nullptr) {
        xdg_activation_v1_activate(connection.activation, token, window.surface);
    }
    // The first commit, without a buffer, asks for the configure that gives the size.
    wl_surface_commit(window.surface);
    const WaylandWaited configured =
        WaitOnQueue(connection.display, connection.queue, window.configured, WaylandAnswerMilliseconds);
    // After an end signal the program ends at the next pump: the window need not show.
    if (configured == WaylandWaited::Interrupted) return true;
    if (configured != WaylandWaited::Done) return false;
    // The window shows with its first buffer: the black the next present commits.
    window.mapped = true;
    window.presenter->ForgetLayout();
    return true;
}

void WaylandDesktop::Unmap(Window& window) {
    // A null buffer unmaps the surface; a new role can be given it afterwards.
    wl_surface_attach(window.surface, nullptr, 0, 0);
    wl_surface_commit(window.surface);
    window.DestroyRole();
    window.presenter->ForgetLayout();
    static_cast<void>(wl_display_flush(connection_->display));
}

HRESULT WaylandDesktop::ShowWindow(HWND handle) {
    cause_.Clear();
    Window* window = windows_.FindLive(handle);
    if (window == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    if (DisplayLost()) return D3DERR_DEVICELOST;
    if (window->mapped) return D3D_OK;
    const bool mapped = Map(*window);
    // A launch token serves one window: the processes the program starts (a message
    // box's) must not take it for theirs. A failure to remove one is no failure of the
    // window.
    static_cast<void>(unsetenv("XDG_ACTIVATION_TOKEN"));
    static_cast<void>(unsetenv("DESKTOP_STARTUP_ID"));
    if (!mapped) {
        LoseDisplay();
        return cause_.Fail(D3DERR_DEVICELOST, "the compositor did not configure the window");
    }
    return D3D_OK;
}

HRESULT WaylandDesktop::DestroyWindow(HWND window) {
    cause_.Clear();
    if (!windows_.Destroy(window)) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    static_cast<void>(wl_display_flush(connection_->display));
    return D3D_OK;
}

HRESULT WaylandDesktop::PumpMessages() {
    cause_.Clear();
    // An end signal counts once, as a click of the first window.
    Window* first = windows_.FirstLive();
    if (!endSignalDispatched_ && ReceivedEndSignal() != 0 && first != nullptr) {
        endSignalDispatched_ = true;
        first->events->Click();
        return D3D_OK;
    }
    Connection& connection = *connection_;
    if (DisplayLost()) return D3D_OK;
    if (!DispatchQueueWithoutWaiting(connection.display, connection.queue)) {
        LoseDisplay();
        connection.pending.clear();
        return D3D_OK;
    }
    // Handed on one by one: a handler may destroy the window (then no later event finds
    // it) or open a box, whose waits keep what comes meanwhile for the next pump.
    connection.handing.swap(connection.pending);
    for (const PendingEvent& event : connection.handing) {
        Window* window = windows_.FirstLive([&event](const Window& live) { return live.surface == event.surface; });
        if (window == nullptr) continue;
        switch (event.kind) {
            case PendingEvent::Kind::Motion:
                // The keyboard is not followed: no shift state comes with a move.
                window->events->MouseMove(ButtonState(connection.pressedButtons), 0, static_cast<float>(event.x),
                                          static_cast<float>(event.y));
                break;
            case PendingEvent::Kind::Press:
                window->pressedButtons |= ButtonBit(event.button);
                break;
            case PendingEvent::Kind::Release: {
                const std::uint32_t bit = ButtonBit(event.button);
                const bool pressedHere = bit != 0 && (window->pressedButtons & bit) != 0;
                window->pressedButtons &= ~bit;
                const bool inside = event.x >= 0 && event.y >= 0 && event.x < window->width && event.y < window->height;
                if (pressedHere && inside) window->events->Click();
                break;
            }
            case PendingEvent::Kind::Close:
                window->events->Click();
                break;
        }
    }
    connection.handing.clear();
    return D3D_OK;
}

HRESULT WaylandDesktop::MessageBox(HWND owner, const std::string& text, const std::string& title) {
    cause_.Clear();
    Window* ownerWindow = nullptr;
    if (owner != nullptr) {
        ownerWindow = windows_.FindLive(owner);
        if (ownerWindow == nullptr) return cause_.Refuse(E_INVALIDARG, DesktopRefusal::NotALiveWindow);
    }
    // The program that lost its display says so on standard error itself; the text
    // would only repeat it. Otherwise a text that no box showed goes there.
    const bool lostBefore = DisplayLost();
    const auto notShown = [&] { return lostBefore ? D3DERR_DEVICELOST : WriteMessageToStandardError(title, text); };
    // No box is tried on a compositor known to be gone or silent, which the box's own
    // connection would wait on.
    if (lostBefore || !CompositorAnswers()) return notShown();
    // A full-screen window would cover a box that is another program's: it makes way
    // while the box is open.
    const bool ownerHidden = ownerWindow != nullptr && ownerWindow->mapped;
    if (ownerHidden) Unmap(*ownerWindow);
    const BoxOutcome outcome = ShowInBoxProcess([&] { return showBox_(title, text); }, CompositorAnswers);
    switch (outcome) {
        case BoxOutcome::ClosedByEndSignal:
            // The program ends now; nothing after an end signal waits on the display.
            return D3D_OK;
        case BoxOutcome::ClosedForSilentDisplay:
            // Nothing after the box may wait on the silent compositor: its windows are lost.
            LoseDisplay();
            return notShown();
        case BoxOutcome::Shown:
        case BoxOutcome::NotShown:
            break;
    }
    if (ownerHidden && !Map(*ownerWindow)) LoseDisplay();
    if (outcome == BoxOutcome::Shown) return D3D_OK;
    if (DisplayLost()) return D3DERR_DEVICELOST;
    return WriteMessageToStandardError(title, text);
}

HRESULT WaylandDesktop::GetProgramFolder(std::string* pFolder) {
    return AnswerProgramFolder(cause_, pFolder);
}

HRESULT WaylandDesktop::GetFailureCause(std::string* pCause) {
    return cause_.Get(pCause);
}

void WaylandDesktop::ExitProcess(int status) {
    EndBySignalWhereItAsked(status);
    FlushAndEndProcess(status);
}

IPresenter* WaylandDesktop::PresenterForWindow(HWND window) {
    cause_.Clear();
    return windows_.PresenterFor(window);
}
