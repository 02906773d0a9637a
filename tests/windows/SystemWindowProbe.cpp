// The probe over user32: the window's style, size and caption read back, and the
// messages a user's actions would put in its queue.
#include "tests/windows/SystemWindowProbe.h"

#include <windows.h>

SystemWindowFacts FactsOfWindow(void* handle) {
    HWND window = static_cast<HWND>(handle);
    SystemWindowFacts facts;
    facts.exists = IsWindow(window) != FALSE;
    if (!facts.exists) return facts;
    facts.visible = IsWindowVisible(window) != FALSE;
    RECT client{};
    GetClientRect(window, &client);
    facts.clientWidth = client.right - client.left;
    facts.clientHeight = client.bottom - client.top;
    wchar_t caption[256] = {};
    const int length = GetWindowTextW(window, caption, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, caption, length, utf8, sizeof utf8 - 1, nullptr, nullptr);
    facts.caption = utf8;
    facts.owned = GetWindow(window, GW_OWNER) != nullptr;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR extendedStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    facts.asksForTaskBarButton = (extendedStyle & WS_EX_APPWINDOW) != 0;
    facts.resizable = (style & WS_THICKFRAME) != 0;
    facts.hasMaximiseBox = (style & WS_MAXIMIZEBOX) != 0;
    facts.hasMinimiseBox = (style & WS_MINIMIZEBOX) != 0;
    return facts;
}

PointerShapes PointerShapesOfWindow(void* handle) {
    HWND window = static_cast<HWND>(handle);
    const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Each part is asked as the system asks it when the pointer moves over it, after the
    // shape was set to the arrow.
    const auto shapeOver = [&](WORD part) {
        SetCursor(arrow);
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(part, WM_MOUSEMOVE));
        return GetCursor() != nullptr;
    };
    PointerShapes shapes;
    shapes.overClientArea = shapeOver(HTCLIENT);
    shapes.overCaption = shapeOver(HTCAPTION);
    return shapes;
}

bool PostToWindow(void* handle, PostedMessage message, int x, int y) {
    HWND window = static_cast<HWND>(handle);
    const LPARAM position = MAKELPARAM(x, y);
    switch (message) {
        case PostedMessage::Close:
            return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
        case PostedMessage::EndOfSession:
            return PostMessageW(window, WM_ENDSESSION, TRUE, 0) != FALSE;
        case PostedMessage::LeftButtonDown:
            return PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, position) != FALSE;
        case PostedMessage::LeftButtonUp:
            return PostMessageW(window, WM_LBUTTONUP, 0, position) != FALSE;
        case PostedMessage::MoveWithLeftButtonAndShift:
            return PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, position) != FALSE;
    }
    return false;
}
