// The window request's checks, in the order every desktop makes them.
#include "platform/desktop/WindowRequest.h"

#include "gfx/ResultCodes.h"
#include "platform/desktop/FrameFit.h"

// Tests the arguments one at a time and returns at the first that fails, so a request with several
// faults leaves only the earliest refusal in `cause`.
HRESULT CheckWindowRequest(FailureCause& cause, const WindowDescription& description, const IWindowEvents* events,
                           const HWND* pWindow, WindowSideLimit limit) {
    cause.Clear();
    if (pWindow == nullptr) return cause.Refuse(E_INVALIDARG, DesktopRefusal::NoPlaceForWindow);
    if (events == nullptr) return cause.Refuse(E_INVALIDARG, DesktopRefusal::NoWindowEvents);
    // One bad side is enough: 640 x 0 is refused here, under either limit.
    if (description.clientWidth <= 0 || description.clientHeight <= 0) {
        return cause.Refuse(E_INVALIDARG, DesktopRefusal::WindowOfNoSize);
    }
    // A side of exactly LargestFrameSide still passes; AnySize skips both comparisons.
    if (limit == WindowSideLimit::UpToLargestFrameSide &&
        (description.clientWidth > static_cast<int>(LargestFrameSide) ||
         description.clientHeight > static_cast<int>(LargestFrameSide))) {
        return cause.Refuse(E_INVALIDARG, DesktopRefusal::WindowTooLarge);
    }
    return D3D_OK;
}
