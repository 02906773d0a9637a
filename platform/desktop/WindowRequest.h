// The checks every desktop makes of a request for its window, with the desktops' own
// refusals.
#pragma once

#include "gfx/D3D8Types.h"
#include "gfx/Desktop.h"
#include "platform/desktop/FailureCause.h"

// Whether a desktop takes windows of any size, or none with a side past LargestFrameSide
// (a desktop whose window system keeps buffers of the window's size).
enum class WindowSideLimit { AnySize, UpToLargestFrameSide };

// D3D_OK, the cause cleared, where CreateMainWindow may go on: a place for the handle,
// handlers for the events, a size in both directions, and within the limit. Otherwise
// E_INVALIDARG with the refusal's words in `cause`.
HRESULT CheckWindowRequest(FailureCause& cause, const WindowDescription& description, const IWindowEvents* events,
                           const HWND* pWindow, WindowSideLimit limit);
