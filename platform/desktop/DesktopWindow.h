// The common base of the windows the desktop services make. A window handle points at
// one; each desktop derives its own kind and recognises only the windows it made.
#pragma once

#include "gfx/D3D8Types.h"

struct DesktopWindow {
    DesktopWindow() = default;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    virtual ~DesktopWindow() = default;
};
