// frmMain's shell: the Load handler (set-up, the frame loop and the teardown), above the
// procedures it calls.
#include <exception>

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

void frmMain::Load() {
    CheckResult(Desktop.ShowWindow(Window), "IDesktop::ShowWindow");
    const bool setUp = Initialise();
    Running = ToBoolean(setUp);

    // Only AdvanceLight changes the angle; it carries over from frame to frame.
    float LightAngle = 0.0f;
    while (Running != BooleanFalse) {
        AdvanceLight(LightAngle);
        Render();
        // A click dispatched here clears Running; the test above then ends the loop.
        CheckResult(Desktop.PumpMessages(), "IDesktop::PumpMessages");
    }

    TearDown();
    EndProcess(Desktop, setUp ? ExitNormal : ExitSetUpFailed);
}

void frmMain::TearDown() {
    // The device first, then the Direct3D object that made it, then the root object.
    IgnoringFailure([this] { Device.Clear(); });
    IgnoringFailure([this] { Direct3D.Clear(); });
    IgnoringFailure([this] { DxRoot.Clear(); });
    IgnoringFailure([this] { CheckResult(Desktop.DestroyWindow(Window), "IDesktop::DestroyWindow"); });
}
