// frmMain's shell: the window it is made with, the two event handlers, and the Load
// handler (set-up, the frame loop and the teardown) that runs the whole program.
#include <exception>

#include "form/CheckedCall.h"
#include "form/ExitStatus.h"
#include "form/frmMain.h"

namespace {

// Runs one teardown step; its failure must not keep the later steps from running.
template <typename Step>
void IgnoringFailure(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
        // A ResultError is one of these too.
    }
}

}  // namespace

frmMain::frmMain(IDesktop& desktop, IDirectXFactory& directX) : Desktop(desktop), DirectX(directX) {
    CHECKED_CALL(Desktop, CreateMainWindow(MainWindowDescription(), this, &Window));
}

WindowDescription frmMain::MainWindowDescription() {
    // The client area is laid out in twips, 15 to a pixel at 96 dots per inch.
    constexpr int TwipsPerPixel = 15;
    constexpr int ClientWidthTwips = 4680;
    constexpr int ClientHeightTwips = 3195;
    WindowDescription description;
    description.caption = "Corvanti";
    description.clientWidth = ClientWidthTwips / TwipsPerPixel;
    description.clientHeight = ClientHeightTwips / TwipsPerPixel;
    description.showInTaskBar = false;
    return description;
}

void frmMain::Click() { Running = BooleanFalse; }

void frmMain::MouseMove(std::int16_t, std::int16_t, float, float) {}

void frmMain::Load() {
    CHECKED_CALL(Desktop, ShowWindow(Window));
    const bool setUp = Initialise();
    Running = ToBoolean(setUp);

    // Only AdvanceLight changes the angle; it carries over from frame to frame.
    float LightAngle = 0.0f;
    while (Running != BooleanFalse) {
        AdvanceLight(LightAngle);
        Render();
        // A click dispatched here clears Running; the test above then ends the loop.
        CHECKED_CALL(Desktop, PumpMessages());
    }

    TearDown();
    EndProcess(Desktop, setUp ? ExitNormal : ExitSetUpFailed);
}

void frmMain::TearDown() {
    // The device first, then the Direct3D object that made it, then the root object.
    IgnoringFailure([this] { Device.Clear(); });
    IgnoringFailure([this] { Direct3D.Clear(); });
    IgnoringFailure([this] { DxRoot.Clear(); });
    IgnoringFailure([this] { CHECKED_CALL(Desktop, DestroyWindow(Window)); });
}
