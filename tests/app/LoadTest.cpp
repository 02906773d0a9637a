// The Load handler: set-up, the frame loop until a click, the teardown and the status
// the process ends with; mouse movement during the loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/ExitStatus.h"
#include "form/frmMain.h"
#include "gfx/ResultCodes.h"
#include "tests/support/FormOnDoubles.h"
#include "tests/support/frmMainTestAccess.h"

namespace {

using Texts = std::vector<std::string>;

// The order is part of what is tested: device first, then the Direct3D object, then the root, and
// the window last. The tests compare whole sequences, so an extra or reordered call fails them.
// The ExitProcess line is left out because its status differs by test, and each one appends its
// own.
const Texts TeardownCalls = {
    "IDirect3DDevice8::Release()",
    "IDirect3D8::Release()",
    "IDirectX8::Release()",
    "IDesktop::DestroyWindow(window)",
};

class LoadTest : public testing::Test, public FormOnDoubles {
protected:
    // Images are present by default so that set-up succeeds; a test that wants it to fail removes
    // them or makes a call fail before RunLoad.
    LoadTest() { platform.ProvideImages(); }

    // Runs Load to the end of the process; its status.
    int RunLoad() {
        const auto status = EndStatusOf([this] { form.Load(); });
        EXPECT_TRUE(status.has_value()) << "Load returned";
        // If no status came back, -1 equals neither the 0 of a normal end nor the 1 of a failed
        // set-up, so the caller's own comparison fails too.
        return status.value_or(-1);
    }
    CallLog& log() { return platform.log(); }
    // The calls from the first Release (the start of the teardown) to the end.
    Texts CallsFromTeardown() {
        for (std::size_t i = 0; i < log().Size(); ++i) {
            const std::string& name = log().Calls()[i].name;
            // DestroyWindow counts as a start as well, so a teardown with nothing to release is
            // still found. A Release of any interface matches, so one made too early lengthens the
            // result and shows up in the comparison.
            if (name.ends_with("::Release") || name == "IDesktop::DestroyWindow") return log().Texts(i);
        }
        return {};
    }
};

TEST_F(LoadTest, FailedSetUpTearsDownAtOnceWithoutAFrame) {
    // Undoes the constructor's ProvideImages. The height image is the first one loaded and the
    // device already exists by then, so the full TeardownCalls list is expected.
    platform.state.images.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunLoad(), ExitSetUpFailed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmere: set-up failed: /opt/quillmere/heightmap.bmp: 0x88760B59 (D3DXERR_INVALIDDATA): no such "
              "file\n");

    EXPECT_EQ(log().Texts(0, "IDesktop::ShowWindow"), Texts{"IDesktop::ShowWindow(window)"});
    EXPECT_EQ(log().CountOf("IDesktop::PumpMessages"), 0u);
    EXPECT_EQ(log().CountOf("IDirect3DDevice8::DrawPrimitiveUP"), 0u);
    EXPECT_EQ(log().CountOf("IDirect3DDevice8::Present"), 0u);
    Texts expected = TeardownCalls;
    expected.push_back("IDesktop::ExitProcess(1)");
    EXPECT_EQ(CallsFromTeardown(), expected);
}

struct ClickCase {
    const char* name;
    // Pumps are numbered from 1, and one number may occur several times. The smallest decides the
    // frame count: with {2, 5} the loop ends after pump 2 and pump 5 is never reached.
    std::vector<int> clickPumps;
    std::size_t frames;
};

class ClickTest : public LoadTest, public testing::WithParamInterface<ClickCase> {};

// A click queued during set-up reaches the first pump, after the first frame; clicks
// dispatched in one pump act as one.
INSTANTIATE_TEST_SUITE_P(Load, ClickTest,
                         testing::Values(ClickCase{"QueuedBeforeTheLoop", {1}, 1},
                                         ClickCase{"SeveralInOnePump", {1, 1, 1}, 1},
                                         ClickCase{"InTheThirdPump", {3}, 3},
                                         ClickCase{"OnlyTheFirstCounts", {2, 5}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ClickTest, TheLoopEndsAfterThePumpThatDispatchedTheClick) {
    for (int pump : GetParam().clickPumps) platform.desktop.QueueClick(pump);
    EXPECT_EQ(RunLoad(), ExitNormal);

    // Each frame is presented before its pump runs, so both counts agree: a click in pump 3 means
    // three presents and three pumps.
    EXPECT_EQ(log().CountOf("IDirect3DDevice8::Present"), GetParam().frames);
    EXPECT_EQ(log().CountOf("IDesktop::PumpMessages"), GetParam().frames);
    Texts expected = {"IDirect3DDevice8::Present(null, null, null, null)", "IDesktop::PumpMessages()"};
    expected.insert(expected.end(), TeardownCalls.begin(), TeardownCalls.end());
    expected.push_back("IDesktop::ExitProcess(0)");
    const Texts all = log().Texts();
    // Compares only the last seven calls: present, pump, the four of the teardown and the exit.
    // Nothing may come between the final pump and the first release.
    EXPECT_EQ(Texts(all.end() - static_cast<std::ptrdiff_t>(expected.size()), all.end()), expected);
}

TEST_F(LoadTest, EachFrameAdvancesTheLightBeforeItIsDrawn) {
    platform.desktop.QueueClick(2);
    RunLoad();
    // The light point of each frame is the marker's vertex: it moves from frame to frame.
    std::vector<ScreenVertex> markers;
    for (const RecordedCall& call : log().Calls()) {
        // The square is drawn through the same call as a triangle strip; the point list picks out
        // the light.
        if (call.name == "IDirect3DDevice8::DrawPrimitiveUP" && call.args[0] == "D3DPT_POINTLIST") {
            markers.push_back(call.BytesAs<ScreenVertex>());
        }
    }
    ASSERT_EQ(markers.size(), 2u);
    // Compares y because near angle 0 the light moves almost straight down: about 0.17 in y per
    // step, but only some 0.0002 in x.
    EXPECT_NE(markers[0].y, markers[1].y);
    // The member still holds what was drawn last, so no further step follows the final frame.
    EXPECT_EQ(markers[1].x, frmMainTestAccess::LightMarker(form).x);
}

TEST_F(LoadTest, TheFirstFrameShowsTheLightOneStepPastAngleZero) {
    platform.desktop.QueueClick(1);
    RunLoad();
    // The angle starts at 0 and takes its first step before the first frame is drawn, so
    // the light stands 0.05 degrees below the right of the centre; a second step would
    // put it at y 240.349.
    const RecordedCall* marker = nullptr;
    for (const RecordedCall& call : log().Calls()) {
        if (call.name == "IDirect3DDevice8::DrawPrimitiveUP" && call.args[0] == "D3DPT_POINTLIST") {
            marker = &call;
            break;
        }
    }
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->BytesAs<ScreenVertex>().x, 520.0f, 1e-3);
    EXPECT_NEAR(marker->BytesAs<ScreenVertex>().y, 240.1745f, 1e-3);
    Texts factors;
    for (const std::string& text : log().Texts(0, "IDirect3DDevice8::SetRenderState")) {
        // Set-up sets other render states through the same call, so only the texture factor is
        // kept; one frame sets it once.
        if (text.starts_with("IDirect3DDevice8::SetRenderState(D3DRS_TEXTUREFACTOR,")) factors.push_back(text);
    }
    ASSERT_EQ(factors.size(), 1u);
    // The light at (520, 240.17) on a 640 x 480 display gives y = 1040 / 640 - 1 = 0.625 and x
    // close to 0. That is short enough to skip normalising, so z = sqrt(1 - 0.39), about 0.78.
    // Packed, x becomes 80, y CF and z E3; the height of 0 gives the alpha byte 00.
    EXPECT_EQ(factors[0], "IDirect3DDevice8::SetRenderState(D3DRS_TEXTUREFACTOR, 0x0080CFE3)");
}

TEST_F(LoadTest, MouseMovesChangeNothing) {
    // A second platform and form run the same three frames without mouse moves; their log is the
    // reference.
    TestPlatform still;
    still.ProvideImages();
    frmMain stillForm(still.desktop, still.directX);
    still.desktop.QueueClick(3);
    EndStatusOf([&] { stillForm.Load(); });

    platform.desktop.QueueMouseMove(1, 0, 0, 10.0f, 20.0f);
    platform.desktop.QueueMouseMove(2, 1, 1, 300.0f, 200.0f);
    platform.desktop.QueueClick(3);
    // Shares pump 3 with the click and is queued after it.
    platform.desktop.QueueMouseMove(3, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(RunLoad(), ExitNormal);
    EXPECT_EQ(log().Texts(), still.log().Texts());
}

TEST_F(LoadTest, AnyNonzeroRunningKeepsTheLoopGoing) {
    // Overwrites the flag with 1 inside the first pump. A loop that compared it with some other
    // particular value would stop after one frame; the second present shows that it went on to the
    // click.
    platform.desktop.AtPump(1, [this] { frmMainTestAccess::Running(form) = 1; });
    platform.desktop.QueueClick(2);
    EXPECT_EQ(RunLoad(), ExitNormal);
    EXPECT_EQ(log().CountOf("IDirect3DDevice8::Present"), 2u);
}

TEST_F(LoadTest, TeardownGoesOnPastAFailingReleaseAndAFailingDestroy) {
    log().FailOperation("IDirect3DDevice8::Release", E_FAIL);
    log().FailOperation("IDirect3D8::Release", D3DERR_INVALIDCALL);
    log().FailOperation("IDesktop::DestroyWindow", E_FAIL);
    platform.desktop.QueueClick(1);
    EXPECT_EQ(RunLoad(), ExitNormal);
    Texts expected = TeardownCalls;
    expected.push_back("IDesktop::ExitProcess(0)");
    EXPECT_EQ(CallsFromTeardown(), expected);
    // The members must be empty even where the release reported a failure, and the exit status
    // stays normal.
    EXPECT_FALSE(frmMainTestAccess::Device(form));
    EXPECT_FALSE(frmMainTestAccess::Direct3D(form));
    EXPECT_FALSE(frmMainTestAccess::DxRoot(form));
}

struct EmptyMembersCase {
    const char* name;
    const char* failingOperation;
    // The releases expected before the window is destroyed, in order; empty when not even the root
    // was made.
    Texts releases;
};

class EmptyMembersTest : public LoadTest, public testing::WithParamInterface<EmptyMembersCase> {};

// Set-up failing early leaves members empty; clearing those does nothing.
INSTANTIATE_TEST_SUITE_P(
    Load, EmptyMembersTest,
    testing::Values(EmptyMembersCase{"NoRoot", "IDirectXFactory::CreateDirectX8", {}},
                    EmptyMembersCase{"NoDirect3D", "IDirectX8::Direct3DCreate8", {"IDirectX8::Release()"}},
                    EmptyMembersCase{
                        "NoDevice", "IDirect3D8::CreateDevice", {"IDirect3D8::Release()", "IDirectX8::Release()"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(EmptyMembersTest, TheTeardownReleasesWhatExists) {
    log().FailOperation(GetParam().failingOperation, E_FAIL);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunLoad(), ExitSetUpFailed);
    testing::internal::GetCapturedStderr();

    Texts releasesAndEnd;
    // Searches the whole log instead of starting at the teardown, so a release made during the
    // failed set-up would be caught too.
    for (const std::string& text : log().Texts()) {
        if (text.find("::Release(") != std::string::npos || text.starts_with("IDesktop::DestroyWindow") ||
            text.starts_with("IDesktop::ExitProcess")) {
            releasesAndEnd.push_back(text);
        }
    }
    Texts expected = GetParam().releases;
    expected.push_back("IDesktop::DestroyWindow(window)");
    expected.push_back("IDesktop::ExitProcess(1)");
    EXPECT_EQ(releasesAndEnd, expected);
}

// The counterpart of TeardownCalls, which has no texture or tool in it: these four members must
// still be set when the process ends.
TEST_F(LoadTest, TheTexturesAndTheToolOutliveTheTeardown) {
    platform.desktop.QueueClick(1);
    RunLoad();
    EXPECT_TRUE(frmMainTestAccess::TextureTool(form));
    EXPECT_TRUE(frmMainTestAccess::HeightMap(form));
    EXPECT_TRUE(frmMainTestAccess::NormalMap(form));
    EXPECT_TRUE(frmMainTestAccess::ColourMap(form));
}

}  // namespace
