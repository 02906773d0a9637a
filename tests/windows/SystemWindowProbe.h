// What the tests of the Windows desktop ask the window system about a window, and the
// messages they post to it as the system would, behind plain types: the probe's own file
// includes windows.h, the tests include the desktop's declarations.
#pragma once

#include <string>

struct SystemWindowFacts {
    bool exists = false;
    bool visible = false;
    int clientWidth = 0;
    int clientHeight = 0;
    std::string caption;
    // An owned window gets no task-bar button unless it asks for one.
    bool owned = false;
    bool asksForTaskBarButton = false;
    bool resizable = false;
    bool hasMaximiseBox = false;
    bool hasMinimiseBox = false;
};

// The facts of the window with the system's handle `window`.
SystemWindowFacts FactsOfWindow(void* window);

enum class PostedMessage {
    Close,
    EndOfSession,
    LeftButtonDown,
    LeftButtonUp,
    MoveWithLeftButtonAndShift,
};

// The pointer each part of the window sets when the system asks it to: none over the
// client area, the system's own over the frame. True for a shape, false for none.
struct PointerShapes {
    bool overClientArea = true;
    bool overCaption = false;
};
PointerShapes PointerShapesOfWindow(void* window);

// Posts the message to the window's queue, at client pixel (x, y) where it has one.
// False when the system refused.
bool PostToWindow(void* window, PostedMessage message, int x = 0, int y = 0);
