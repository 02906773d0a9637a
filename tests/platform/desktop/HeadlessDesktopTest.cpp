// The headless desktop: scripted input by the right pump, windows, message boxes, the
// program folder, captured frames and the end of the process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "common/StandardErrorLines.h"
#include "gfx/ResultCodes.h"
#include "platform/desktop/DesktopRefusal.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/process/ExecutablePath.h"

namespace {

using testing::ElementsAre;

// Writes each event it gets as a line, with the number of the pump that delivered it.
class EventLog final : public IWindowEvents {
public:
    // Holds only a reference, so the desktop must outlive the log.
    explicit EventLog(const HeadlessDesktop& desktop) : desktop_(desktop) {}

    void Click() override {
        // The line is written before onClick runs. A handler can therefore tell the first click by
        // lines.size() == 1, and whatever a nested pump delivers is logged after the click that
        // caused it.
        lines.push_back("click@" + std::to_string(desktop_.PumpCount()));
        // Calling an empty std::function throws, and most tests set no handler.
        if (onClick) onClick();
    }
    void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
        // Button, shift, then the place cut to whole numbers: button 0, shift 1 at 311.0, 212.0 on
        // the second pump gives "move 0 1 311 212@2".
        lines.push_back("move " + std::to_string(Button) + " " + std::to_string(Shift) + " " +
                        std::to_string(static_cast<int>(X)) + " " + std::to_string(static_cast<int>(Y)) + "@" +
                        std::to_string(desktop_.PumpCount()));
    }

    std::vector<std::string> lines;
    std::function<void()> onClick;

private:
    const HeadlessDesktop& desktop_;
};

WindowDescription MainWindow() {
    return WindowDescription{"Corvanti", 312, 213, false};
}

class HeadlessDesktopTest : public testing::Test {
protected:
    // Each test of the fixture starts with a live, hidden window; if it cannot be made, the test's
    // body does not run.
    void SetUp() override { ASSERT_EQ(desktop.CreateMainWindow(MainWindow(), &events, &window), D3D_OK); }

    // Returns nothing because ASSERT_EQ can only leave a void function. A failure ends this
    // helper, not the test that called it.
    void Pump(int times) {
        for (int i = 0; i < times; ++i) ASSERT_EQ(desktop.PumpMessages(), D3D_OK);
    }

    // Declared before events, which is constructed with a reference to it; members are made in
    // this order and destroyed in reverse.
    HeadlessDesktop desktop;
    EventLog events{desktop};
    HWND window = nullptr;
};

TEST_F(HeadlessDesktopTest, ScriptedEventsComeOnTheirPumpInQueueOrder) {
    // The first argument is the number of pumps to let pass: 0 is due on the first pump, 1 on the
    // second and 2 on the third. The move and the click queued here with 2 share the third pump
    // and come in the order they were queued, though the events queued after them are delivered
    // earlier.
    desktop.QueueMouseMove(2, 1, 4, 10.0f, 20.0f);
    desktop.QueueClick(2);
    desktop.QueueClick(0);
    desktop.QueueMouseMove(1, 0, 1, 311.0f, 212.0f);
    Pump(4);
    EXPECT_THAT(events.lines, ElementsAre("click@1", "move 0 1 311 212@2", "move 1 4 10 20@3", "click@3"));
}

TEST_F(HeadlessDesktopTest, AnEventQueuedByAHandlerWaitsForTheNextPump) {
    // The click queued during pump 1 has a delay of 0 and still comes on pump 2; were the running
    // pump to take it, the log would show "click@1" twice. The check on the size queues only one
    // more, so pump 3 finds nothing.
    events.onClick = [this] {
        if (events.lines.size() == 1) desktop.QueueClick(0);
    };
    desktop.QueueClick(0);
    Pump(3);
    EXPECT_THAT(events.lines, ElementsAre("click@1", "click@2"));
}

// A handler may pump again itself; the inner pump dispatches what is due by then, and
// the outer one still delivers the rest of its own events, each once.
TEST_F(HeadlessDesktopTest, AHandlerThatPumpsAgainKeepsTheOuterPumpsEvents) {
    // Pump 1 has two clicks due. The first one's handler starts pump 2, which delivers the three
    // moves queued with a delay of 1. Back in the outer pump the second click is still delivered,
    // but it is logged as "click@2", because the log shows the count at the time of delivery.
    events.onClick = [this] {
        if (events.lines.size() == 1) Pump(1);
    };
    desktop.QueueClick(0);
    desktop.QueueClick(0);
    for (int move = 0; move < 3; ++move) desktop.QueueMouseMove(1, 0, 0, static_cast<float>(move), 0.0f);
    Pump(1);
    EXPECT_THAT(events.lines, ElementsAre("click@1", "move 0 0 0 0@2", "move 0 0 1 0@2", "move 0 0 2 0@2", "click@2"));
}

TEST_F(HeadlessDesktopTest, PumpingWithNothingDueDispatchesNothing) {
    // A delay of 5 falls due on the sixth pump, one more than is run here. Pumps that deliver
    // nothing still count.
    desktop.QueueClick(5);
    Pump(5);
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(desktop.PumpCount(), 5u);
}

TEST_F(HeadlessDesktopTest, EventsWithoutALiveWindowAreDropped) {
    ASSERT_EQ(desktop.DestroyWindow(window), D3D_OK);
    // The click falls due on the next pump, when no window is alive. It must be used up there:
    // kept back, it would reach the later window's handlers on the second pump.
    desktop.QueueClick(0);
    Pump(1);
    EventLog laterEvents{desktop};
    HWND laterWindow = nullptr;
    ASSERT_EQ(desktop.CreateMainWindow(MainWindow(), &laterEvents, &laterWindow), D3D_OK);
    Pump(1);
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(laterEvents.lines.empty());
}

TEST_F(HeadlessDesktopTest, WindowIsMadeHiddenShownAndDestroyedOnce) {
    // Fetched once and read again after the window is shown and destroyed, so the desktop must
    // keep the state in place even when the window is gone.
    const HeadlessWindowState* state = desktop.WindowState(window);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->description.caption, "Corvanti");
    EXPECT_EQ(state->description.clientWidth, 312);
    EXPECT_EQ(state->description.clientHeight, 213);
    EXPECT_FALSE(state->shown);

    EXPECT_EQ(desktop.ShowWindow(window), D3D_OK);
    EXPECT_TRUE(state->shown);
    EXPECT_EQ(desktop.DestroyWindow(window), D3D_OK);
    EXPECT_TRUE(state->destroyed);
    // The handle is still known but no longer alive, and both calls refuse it just as they do one
    // that was never given out.
    EXPECT_EQ(desktop.DestroyWindow(window), E_INVALIDARG);
    EXPECT_EQ(desktop.ShowWindow(window), E_INVALIDARG);
}

TEST_F(HeadlessDesktopTest, RefusesBadWindowRequests) {
    HWND other = nullptr;
    EXPECT_EQ(desktop.CreateMainWindow(MainWindow(), nullptr, &other), E_INVALIDARG);
    EXPECT_EQ(desktop.CreateMainWindow(MainWindow(), &events, nullptr), E_INVALIDARG);
    EXPECT_EQ(desktop.CreateMainWindow(WindowDescription{"Corvanti", 0, 213, false}, &events, &other), E_INVALIDARG);
    EXPECT_EQ(desktop.CreateMainWindow(WindowDescription{"Corvanti", 312, -1, false}, &events, &other), E_INVALIDARG);
    // None of the refused calls may have written to the caller's handle.
    EXPECT_EQ(other, nullptr);

    // The address of a local gives a handle that is not null and that the desktop never handed
    // out.
    int notAWindow = 0;
    const HWND unknown = reinterpret_cast<HWND>(&notAWindow);
    EXPECT_EQ(desktop.ShowWindow(nullptr), E_INVALIDARG);
    EXPECT_EQ(desktop.DestroyWindow(unknown), E_INVALIDARG);
    EXPECT_EQ(desktop.WindowState(unknown), nullptr);
    EXPECT_EQ(desktop.PresenterForWindow(unknown), nullptr);
    EXPECT_EQ(desktop.PresenterForWindow(nullptr), nullptr);
}

// Each request the desktop refuses itself says why, and the next call that succeeds
// leaves no words.
TEST_F(HeadlessDesktopTest, EachRefusalSaysWhichRefusalItWas) {
    HWND other = nullptr;
    int notAWindow = 0;
    const HWND unknown = reinterpret_cast<HWND>(&notAWindow);
    // A real address for the frame below, so that its width of zero is all that is wrong with it.
    std::uint32_t pixel = 0;
    struct Case {
        const char* call;
        // Held as a function so that the call is made in the loop, right before its cause is read.
        // Calls made while the table was being filled would leave only the last one's words.
        std::function<HRESULT()> make;
        HRESULT code;
        DesktopRefusal refusal;
    };
    const Case refused[] = {
        {"CreateMainWindow without a handle's place",
         [&] { return desktop.CreateMainWindow(MainWindow(), &events, nullptr); }, E_INVALIDARG,
         DesktopRefusal::NoPlaceForWindow},
        {"CreateMainWindow without handlers", [&] { return desktop.CreateMainWindow(MainWindow(), nullptr, &other); },
         E_INVALIDARG, DesktopRefusal::NoWindowEvents},
        {"CreateMainWindow of no size",
         [&] {
             return desktop.CreateMainWindow(WindowDescription{"Corvanti", 0, 213, false}, &events, &other);
         },
         E_INVALIDARG, DesktopRefusal::WindowOfNoSize},
        {"ShowWindow of another", [&] { return desktop.ShowWindow(unknown); }, E_INVALIDARG,
         DesktopRefusal::NotALiveWindow},
        {"DestroyWindow of null", [&] { return desktop.DestroyWindow(nullptr); }, E_INVALIDARG,
         DesktopRefusal::NotALiveWindow},
        {"MessageBox of another", [&] { return desktop.MessageBox(unknown, "text", "title"); }, E_INVALIDARG,
         DesktopRefusal::NotALiveWindow},
        {"GetProgramFolder without a place", [&] { return desktop.GetProgramFolder(nullptr); }, E_INVALIDARG,
         DesktopRefusal::NoPlaceForFolder},
        {"PresentFrame of no area",
         [&] {
             // The presenter's refusals are read through the desktop's GetFailureCause like the
             // others, though their code is D3DERR_INVALIDCALL and not E_INVALIDARG.
             return desktop.PresenterForWindow(window)->PresentFrame(FrameView{&pixel, 0, 1, 1},
                                                                     D3DPRESENT_INTERVAL_DEFAULT);
         },
         D3DERR_INVALIDCALL, DesktopRefusal::MalformedFrame},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(c.make(), c.code) << c.call;
        std::string cause;
        ASSERT_EQ(desktop.GetFailureCause(&cause), D3D_OK);
        EXPECT_EQ(cause, DesktopRefusalWords(c.refusal)) << c.call;
    }
    ASSERT_EQ(desktop.ShowWindow(window), D3D_OK);
    // Filled beforehand to show that the call writes an empty text, and does not merely leave the
    // string as it was.
    std::string cause = "stale";
    ASSERT_EQ(desktop.GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");
}

TEST_F(HeadlessDesktopTest, MessageBoxIsRecordedAndWrittenToStandardError) {
    testing::internal::CaptureStderr();
    const HRESULT result = desktop.MessageBox(window, "Something is missing, exiting.", "Quillmere");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, D3D_OK);
    // Headed by the name of the executable, as every line on standard error is.
    EXPECT_EQ(written, "desktop_headless_tests: Something is missing, exiting.\n");
    // Stops the test before the lines below index a box that is not there.
    ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop.MessageBoxes()[0].owner, window);
    EXPECT_EQ(desktop.MessageBoxes()[0].text, "Something is missing, exiting.");
    EXPECT_EQ(desktop.MessageBoxes()[0].title, "Quillmere");
}

// The program reports an unhandled error on its own line, then in a box; where the box
// shows nowhere, its text is not written a second time, while a different text is.
TEST_F(HeadlessDesktopTest, MessageBoxRepeatsNoTextTheLastReportLineHeld) {
    const std::string reported = "IDirect3DDevice8::Present failed: 0x80004005 (E_FAIL)";
    testing::internal::CaptureStderr();
    // This must come directly before the first box, since only the last report's text is held
    // back. The box with that text adds no line, and the other two add one each: three lines in
    // all, the first headed by the name given here and the rest by the executable's.
    ASSERT_EQ(WriteReportOnStandardError("Quillmere", reported), LineWritten::Yes);
    const HRESULT sameText = desktop.MessageBox(window, reported, "Quillmere");
    const HRESULT otherText = desktop.MessageBox(window, "Something is missing, exiting.", "Quillmere");
    const HRESULT otherAgain = desktop.MessageBox(window, "Something is missing, exiting.", "Quillmere");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sameText, D3D_OK);
    EXPECT_EQ(otherText, D3D_OK);
    EXPECT_EQ(otherAgain, D3D_OK);
    // A box's own line is no report of the program's: the same box again is written again.
    EXPECT_EQ(written, "Quillmere: " + reported + "\ndesktop_headless_tests: Something is missing, exiting.\n" +
                           "desktop_headless_tests: Something is missing, exiting.\n");
    // All three boxes are recorded, including the one whose text was not written again.
    EXPECT_EQ(desktop.MessageBoxes().size(), 3u);
}

TEST_F(HeadlessDesktopTest, MessageBoxWithAGoneOwnerIsRefused) {
    ASSERT_EQ(desktop.DestroyWindow(window), D3D_OK);
    EXPECT_EQ(desktop.MessageBox(window, "text", "Quillmere"), E_INVALIDARG);
    // A refused box leaves no record either.
    EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(HeadlessDesktopTest, ProgramFolderIsTheExecutablesUnlessSet) {
    std::string folder;
    ASSERT_EQ(desktop.GetProgramFolder(&folder), D3D_OK);
    // The folder's path depends on where the tests were built, so it is recognised by the test
    // executable lying in it.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/desktop_headless_tests" + ExecutableFileSuffix));

    desktop.SetProgramFolder("/tmp/assets");
    ASSERT_EQ(desktop.GetProgramFolder(&folder), D3D_OK);
    EXPECT_EQ(folder, "/tmp/assets");
    EXPECT_EQ(desktop.GetProgramFolder(nullptr), E_INVALIDARG);
}

// A 3 x 2 frame in rows of 4 pixels; the fourth pixel of each row is padding.
constexpr std::uint32_t PaddedFrame[8] = {0x000001, 0x000002, 0x000003, 0xDEADBEEF,
                                          0x000004, 0x000005, 0x000006, 0xDEADBEEF};

TEST_F(HeadlessDesktopTest, PresentKeepsTheFrameWithoutItsPadding) {
    IPresenter* presenter = desktop.PresenterForWindow(window);
    ASSERT_NE(presenter, nullptr);
    // Before the first present the kept frame is empty, with a width of zero.
    EXPECT_EQ(desktop.LastFrame().width, 0u);

    // The view's numbers are width, height and row length in pixels, so pixel x, y is read at y *
    // 4 + x. The second row starts at index 4, and the padding at 3 and 7 must not reach the kept
    // frame.
    ASSERT_EQ(presenter->PresentFrame(FrameView{PaddedFrame, 3, 2, 4}, D3DPRESENT_INTERVAL_DEFAULT), D3D_OK);
    const CapturedFrame& frame = desktop.LastFrame();
    EXPECT_EQ(frame.width, 3u);
    EXPECT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.presentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_THAT(frame.pixels, ElementsAre(1u, 2u, 3u, 4u, 5u, 6u));
    EXPECT_EQ(desktop.PresentCount(), 1u);
}

// After a whole frame, the kept frame takes only the changed region, which the device
// vouches for; a rectangle reaching past the frame is cut to it, and a frame of another
// size is taken whole whatever its region says.
TEST_F(HeadlessDesktopTest, PresentKeepsOnlyTheChangedRegionOfTheNextFrame) {
    IPresenter* presenter = desktop.PresenterForWindow(window);
    ASSERT_EQ(presenter->PresentFrame(FrameView{PaddedFrame, 3, 2, 4}, D3DPRESENT_INTERVAL_DEFAULT), D3D_OK);
    constexpr std::uint32_t Next[6] = {11, 12, 13, 14, 15, 16};
    FrameRegion changed = FrameRegion::None();
    // Cut to the 3 x 2 frame, this leaves x 1 to 2 in row 1, which are indices 4 and 5. Only 15
    // and 16 are taken from the new frame, and 1 to 4 stay from the old one.
    changed.Add(FrameRectangle{1, 1, 5, 5});
    ASSERT_EQ(presenter->PresentFrame(FrameView{Next, 3, 2, 3, changed}, D3DPRESENT_INTERVAL_DEFAULT), D3D_OK);
    EXPECT_THAT(desktop.LastFrame().pixels, ElementsAre(1u, 2u, 3u, 4u, 15u, 16u));
    // This frame has six pixels as well, so the number of pixels alone would not show that its
    // size changed from 3 x 2 to 2 x 3.
    ASSERT_EQ(presenter->PresentFrame(FrameView{Next, 2, 3, 2, changed}, D3DPRESENT_INTERVAL_DEFAULT), D3D_OK);
    EXPECT_THAT(desktop.LastFrame().pixels, ElementsAre(11u, 12u, 13u, 14u, 15u, 16u));
}

TEST_F(HeadlessDesktopTest, OnPresentSeesEveryFrameWithItsNumber) {
    std::vector<unsigned> numbers;
    std::vector<std::uint32_t> firstPixels;
    // The first pixel is copied during the call, and the numbering starts at 1.
    desktop.OnPresent([&](const FrameView& frame, unsigned presentNumber) {
        numbers.push_back(presentNumber);
        firstPixels.push_back(frame.pixels[0]);
    });
    IPresenter* presenter = desktop.PresenterForWindow(window);
    ASSERT_EQ(presenter->PresentFrame(FrameView{PaddedFrame, 3, 2, 4}, D3DPRESENT_INTERVAL_IMMEDIATE), D3D_OK);
    // Starts at the second row of the padded frame and is one row high, so its first pixel is 4
    // and the kept frame shrinks to three pixels.
    ASSERT_EQ(presenter->PresentFrame(FrameView{PaddedFrame + 4, 3, 1, 4}, D3DPRESENT_INTERVAL_IMMEDIATE), D3D_OK);
    EXPECT_THAT(numbers, ElementsAre(1u, 2u));
    EXPECT_THAT(firstPixels, ElementsAre(1u, 4u));
    EXPECT_THAT(desktop.LastFrame().pixels, ElementsAre(4u, 5u, 6u));
}

TEST_F(HeadlessDesktopTest, MalformedFrameIsRefusedAndKeepsThePreviousOne) {
    IPresenter* presenter = desktop.PresenterForWindow(window);
    ASSERT_EQ(presenter->PresentFrame(FrameView{PaddedFrame, 3, 2, 4}, D3DPRESENT_INTERVAL_DEFAULT), D3D_OK);
    // Each view breaks one rule: no pixels, no width, no height, and a row length of 2 that is
    // shorter than the width of 3.
    const FrameView malformed[] = {
        {nullptr, 3, 2, 4},
        {PaddedFrame, 0, 2, 4},
        {PaddedFrame, 3, 0, 4},
        {PaddedFrame, 3, 2, 2},
    };
    for (const FrameView& frame : malformed) {
        EXPECT_EQ(presenter->PresentFrame(frame, D3DPRESENT_INTERVAL_DEFAULT), D3DERR_INVALIDCALL);
    }
    // The refused frames neither count as presents nor touch the kept pixels.
    EXPECT_EQ(desktop.PresentCount(), 1u);
    EXPECT_THAT(desktop.LastFrame().pixels, ElementsAre(1u, 2u, 3u, 4u, 5u, 6u));
}

TEST_F(HeadlessDesktopTest, PresentAfterTheWindowIsGoneLosesTheDevice) {
    // Fetched while the window lives, because afterwards PresenterForWindow gives null. A device
    // may hold on to such a pointer, so it must still answer once the window is destroyed, with a
    // lost device and without counting the present.
    IPresenter* presenter = desktop.PresenterForWindow(window);
    ASSERT_EQ(desktop.DestroyWindow(window), D3D_OK);
    EXPECT_EQ(desktop.PresenterForWindow(window), nullptr);
    EXPECT_EQ(presenter->PresentFrame(FrameView{PaddedFrame, 3, 2, 4}, D3DPRESENT_INTERVAL_DEFAULT), D3DERR_DEVICELOST);
    EXPECT_EQ(desktop.PresentCount(), 0u);
}

TEST_F(HeadlessDesktopTest, PresentOnALostDisplayLosesTheDevice) {
    IPresenter* presenter = desktop.PresenterForWindow(window);
    // The window itself stays alive here; losing the display alone is enough for the same answer.
    desktop.LoseDisplay();
    EXPECT_EQ(presenter->PresentFrame(FrameView{PaddedFrame, 3, 2, 4}, D3DPRESENT_INTERVAL_DEFAULT), D3DERR_DEVICELOST);
}

TEST_F(HeadlessDesktopTest, ExitProcessThrowsWhenSetToGiveControlBack) {
    // Without this the call would end the whole test process, as the next test shows.
    desktop.SetExitBehaviour(HeadlessDesktop::ExitBehaviour::Throw);
    try {
        desktop.ExitProcess(3);
        // Reached only if the call comes back without throwing. FAIL records the failure and
        // returns, so the handler below does not catch it.
        FAIL() << "ExitProcess returned";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.status, 3);
    }
}

TEST(HeadlessDesktopExitTest, ExitProcessEndsTheProcessByDefault) {
    // In this style GoogleTest starts the test program afresh for the child process instead of
    // only forking, which does not depend on what other threads were doing at that moment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HeadlessDesktop desktop;
    // The block runs in the child, which must end with status 4 and have the text on its standard
    // error. The test process itself goes on.
    EXPECT_EXIT(
        {
            std::fputs("written before the end", stderr);
            desktop.ExitProcess(4);
        },
        testing::ExitedWithCode(4), "written before the end");
}

}  // namespace
