// The Windows desktop's window, message pump and message box over user32: the only file of
// the desktop that includes windows.h.
#include "platform/desktop/win32/SystemWindow.h"

#include <windows.h>
#include <windowsx.h>

#include <new>
#include <string>

#include "platform/desktop/win32/SystemErrorWords.h"

namespace {

constexpr const wchar_t* WindowClassName = L"QuillmereWindow";
// A fixed frame: a caption with the system menu's close box, no sizing border, no
// minimise or maximise box.
constexpr DWORD WindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD WindowExtendedStyle = WS_EX_DLGMODALFRAME;

// The pump that is running, if any: the window procedure passes events on only from
// inside it, where the program expects its handlers to run. The system calls the
// procedure at other times too (while a window is made or destroyed, inside a modal
// box's own loop); a click then waits for the next pump, a move is dropped.
bool pumping = false;

// UTF-16 for the system; false where the text is no UTF-8.
bool Widen(const std::string& text, std::wstring* pWide) {
    if (text.empty()) {
        pWide->clear();
        return true;
    }
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return false;
    pWide->assign(static_cast<std::size_t>(units), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                               pWide->data(), units) == units;
}

}  // namespace

struct SystemWindow::State {
    explicit State(SystemWindowEvents& events) : events(events) {}

    SystemWindowEvents& events;
    HWND owner = nullptr;
    HWND window = nullptr;
    // The buttons pressed inside the window and not yet released (MK_ bits).
    WPARAM pressedButtons = 0;
    // End requests that came while no pump ran.
    int waitingEndRequests = 0;

    void RequestEnd() {
        if (pumping) {
            events.EndRequested();
        } else {
            ++waitingEndRequests;
        }
    }

    void ButtonDown(WPARAM button) {
        if (pressedButtons == 0) SetCapture(window);
        pressedButtons |= button;
    }

    void ButtonUp(WPARAM button, LPARAM position) {
        const bool pressedHere = (pressedButtons & button) != 0;
        pressedButtons &= ~button;
        if (pressedButtons == 0) ReleaseCapture();
        RECT client{};
        if (!pressedHere || !GetClientRect(window, &client)) return;
        const POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
        if (PtInRect(&client, point)) RequestEnd();
    }

    void Moved(WPARAM keys, LPARAM position) {
        if (!pumping) return;
        const auto buttons = static_cast<std::int16_t>(((keys & MK_LBUTTON) != 0 ? 1 : 0) |
                                                       ((keys & MK_RBUTTON) != 0 ? 2 : 0) |
                                                       ((keys & MK_MBUTTON) != 0 ? 4 : 0));
        const auto shift = static_cast<std::int16_t>(((keys & MK_SHIFT) != 0 ? 1 : 0) |
                                                     ((keys & MK_CONTROL) != 0 ? 2 : 0) |
                                                     (GetKeyState(VK_MENU) < 0 ? 4 : 0));
        events.PointerMoved(buttons, shift, static_cast<float>(GET_X_LPARAM(position)),
                            static_cast<float>(GET_Y_LPARAM(position)));
    }
};

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* state = reinterpret_cast<SystemWindow::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The owner window and messages before WM_NCCREATE have no state: the system's
    // default handling serves them.
    if (state == nullptr || state->window == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
            state->ButtonDown(MK_LBUTTON);
            return 0;
        case WM_RBUTTONDOWN:
            state->ButtonDown(MK_RBUTTON);
            return 0;
        case WM_MBUTTONDOWN:
            state->ButtonDown(MK_MBUTTON);
            return 0;
        case WM_LBUTTONUP:
            state->ButtonUp(MK_LBUTTON, lParam);
            return 0;
        case WM_RBUTTONUP:
            state->ButtonUp(MK_RBUTTON, lParam);
            return 0;
        case WM_MBUTTONUP:
            state->ButtonUp(MK_MBUTTON, lParam);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the pointer: the buttons pressed here are forgotten.
            if (reinterpret_cast<HWND>(lParam) != window) state->pressedButtons = 0;
            return 0;
        case WM_MOUSEMOVE:
            state->Moved(wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            // The window covers the display: a full-screen program shows no pointer. The
            // frame around a window that is not full screen keeps the system's.
            if (LOWORD(lParam) != HTCLIENT) return DefWindowProcW(window, message, wParam, lParam);
            SetCursor(nullptr);
            return TRUE;
        case WM_CLOSE:
            // The window stays: the program ends as after a click and destroys it then.
            state->RequestEnd();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE) state->RequestEnd();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool RegisterWindowClass(std::string* pWhy) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // No cursor of the class's: the window sets none over itself (WM_SETCURSOR).
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = WindowClassName;
    if (RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    *pWhy = LastSystemErrorWords("RegisterClassExW");
    return false;
}

}  // namespace

SystemWindow::SystemWindow(std::unique_ptr<State>&& state) : state_(std::move(state)) {}

SystemWindow::~SystemWindow() {
    HWND window = state_->window;
    state_->window = nullptr;
    DestroyWindow(window);
    DestroyWindow(state_->owner);
}

std::unique_ptr<SystemWindow> SystemWindow::Create(const std::string& caption, int clientWidth, int clientHeight,
                                                   SystemWindowEvents& events, std::string* pWhy) {
    std::wstring wideCaption;
    if (!Widen(caption, &wideCaption)) {
        *pWhy = "the caption is no UTF-8";
        return nullptr;
    }
    if (!RegisterWindowClass(pWhy)) return nullptr;
    std::unique_ptr<State> state(new (std::nothrow) State(events));
    if (!state) {
        *pWhy = "no memory for the window";
        return nullptr;
    }
    RECT frame{0, 0, clientWidth, clientHeight};
    if (!AdjustWindowRectEx(&frame, WindowStyle, FALSE, WindowExtendedStyle)) {
        *pWhy = LastSystemErrorWords("AdjustWindowRectEx");
        return nullptr;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // An owned window has no task-bar button; its owner is never shown.
    state->owner = CreateWindowExW(0, WindowClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (state->owner == nullptr) {
        *pWhy = LastSystemErrorWords("CreateWindowExW");
        return nullptr;
    }
    HWND window = CreateWindowExW(WindowExtendedStyle, WindowClassName, wideCaption.c_str(), WindowStyle,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                  state->owner, nullptr, instance, state.get());
    if (window == nullptr) {
        *pWhy = LastSystemErrorWords("CreateWindowExW");
        DestroyWindow(state->owner);
        return nullptr;
    }
    std::unique_ptr<SystemWindow> made(new (std::nothrow) SystemWindow(std::move(state)));
    if (!made) {
        *pWhy = "no memory for the window";
        // The state is still here, and the window's procedure still unaware of it.
        DestroyWindow(window);
        DestroyWindow(state->owner);
        return nullptr;
    }
    // From here on the window's procedure passes its events on.
    made->state_->window = window;
    return made;
}

bool SystemWindow::Show(std::string* pWhy) {
    // ShowWindow answers whether the window was visible before, not whether it worked.
    ShowWindow(state_->window, SW_SHOW);
    // Another program may hold the foreground; the window is shown all the same.
    static_cast<void>(SetForegroundWindow(state_->window));
    if (!UpdateWindow(state_->window)) {
        *pWhy = LastSystemErrorWords("UpdateWindow");
        return false;
    }
    return true;
}

void* SystemWindow::Handle() const {
    return state_->window;
}

int SystemWindow::TakeWaitingEndRequests() {
    const int waiting = state_->waitingEndRequests;
    state_->waitingEndRequests = 0;
    return waiting;
}

void DispatchWaitingMessages() {
    pumping = true;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    pumping = false;
}

bool ShowSystemMessageBox(const SystemWindow* owner, const std::string& text, const std::string& title,
                          std::string* pWhy) {
    std::wstring wideText;
    std::wstring wideTitle;
    if (!Widen(text, &wideText) || !Widen(title, &wideTitle)) {
        *pWhy = "the text is no UTF-8";
        return false;
    }
    HWND ownerWindow = owner != nullptr ? static_cast<HWND>(owner->Handle()) : nullptr;
    // MB_OK alone: one button, no icon, no sound of a warning.
    if (MessageBoxW(ownerWindow, wideText.c_str(), wideTitle.c_str(), MB_OK | MB_SETFOREGROUND) == 0) {
        *pWhy = LastSystemErrorWords("MessageBoxW");
        return false;
    }
    return true;
}
