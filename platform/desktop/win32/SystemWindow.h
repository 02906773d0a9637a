// The window system's side of the Windows desktop behind a narrow interface of plain
// types: the file that speaks to the system (SystemWindow.cpp, which includes windows.h)
// and the desktop, which implements the program's interfaces (gfx/), never see each
// other's declarations of the same names. Text is UTF-8 on this side, UTF-16 on the
// system's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What a window tells its desktop, from inside DispatchWaitingMessages only.
class SystemWindowEvents {
public:
    // A click of a mouse button inside the window (pressed and released there), a request
    // to close the window, or the end of the session: each asks the program to end.
    virtual void EndRequested() = 0;
    // buttons: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y client
    // pixels.
    virtual void PointerMoved(std::int16_t buttons, std::int16_t shift, float x, float y) = 0;

protected:
    ~SystemWindowEvents() = default;
};

// One top-level window with a fixed dialog frame and a caption, owned by a window that is
// never shown, so that it has no task-bar button. Destroying the object destroys both.
class SystemWindow {
public:
    // Makes the window, hidden, with a client area of the given size. Null with the
    // system's words in *pWhy on failure.
    static std::unique_ptr<SystemWindow> Create(const std::string& caption, int clientWidth, int clientHeight,
                                                SystemWindowEvents& events, std::string* pWhy);
    SystemWindow(const SystemWindow&) = delete;
    SystemWindow& operator=(const SystemWindow&) = delete;
    ~SystemWindow();

    // Shows the window and brings it to the front. False with the system's words.
    bool Show(std::string* pWhy);
    // The system's handle (an HWND).
    void* Handle() const;
    // How many end requests came while no pump ran (while the window was made, inside a
    // box's own loop), counted from the last time they were taken; the desktop passes
    // them on at its next pump.
    int TakeWaitingEndRequests();

    struct State;

private:
    explicit SystemWindow(std::unique_ptr<State>&& state);
    std::unique_ptr<State> state_;
};

// Dispatches every message waiting for this thread's windows and returns as soon as none
// is left, without waiting.
void DispatchWaitingMessages();

// A modal box with the text, the title and an OK button, no icon, owned by the window
// (null: by none); returns when it is dismissed. False with the system's words when it
// could not be shown.
bool ShowSystemMessageBox(const SystemWindow* owner, const std::string& text, const std::string& title,
                          std::string* pWhy);
