// The SDL desktop on a virtual X server: the window's properties, frames on the
// screen with and without a window manager, mouse input, the message box and the loss
// of the window. Skipped where no virtual X server is installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "gfx/ResultCodes.h"
#include "platform/desktop/FrameFit.h"
#include "platform/desktop/sdl/RegionScaler.h"
#include "platform/desktop/sdl/RendererChoice.h"
#include "platform/desktop/sdl/SdlDesktop.h"
#include "tests/platform/desktop/FrameChanges.h"
#include "tests/platform/desktop/LibraryLeakScope.h"
#include "tests/platform/desktop/PointerShape.h"
#include "tests/platform/desktop/RootMessages.h"
#include "tests/platform/desktop/VirtualDisplay.h"

namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 720;
constexpr UINT FrameWidth = 640;
constexpr UINT FrameHeight = 480;

// The frame's quarters, so that a flipped or mirrored frame shows.
constexpr std::uint32_t TopLeftColour = 0xE02020;
constexpr std::uint32_t TopRightColour = 0x20E020;
constexpr std::uint32_t BottomLeftColour = 0x2020E0;
constexpr std::uint32_t BottomRightColour = 0xE0E020;

std::vector<std::uint32_t> QuarteredFrame() {
    std::vector<std::uint32_t> pixels(FrameWidth * FrameHeight);
    for (UINT y = 0; y < FrameHeight; ++y) {
        for (UINT x = 0; x < FrameWidth; ++x) {
            const bool right = x >= FrameWidth / 2;
            const bool bottom = y >= FrameHeight / 2;
            // The unused top byte is set, to show that it is ignored.
            pixels[y * FrameWidth + x] = 0xFF000000u | (bottom ? (right ? BottomRightColour : BottomLeftColour)
                                                               : (right ? TopRightColour : TopLeftColour));
        }
    }
    return pixels;
}

class EventCounter final : public IWindowEvents {
public:
    void Click() override { ++clicks; }
    void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
        lastButton = Button;
        lastShift = Shift;
        lastX = X;
        lastY = Y;
        ++moves;
    }

    int clicks = 0;
    int moves = 0;
    std::int16_t lastButton = -1;
    std::int16_t lastShift = -1;
    float lastX = -1.0f;
    float lastY = -1.0f;
};

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class XServerTest : public testing::Test {
protected:
    virtual bool WithWindowManager() const { return false; }
    // Whether frames go through SDL's software renderer, as most tests have them, or
    // into the window's own surface, as the program has them without a graphics device.
    virtual bool ThroughRenderer() const { return true; }

    void SetUp() override {
        for (const char* program : {"Xvfb", "xdotool", "xwd", "xprop", "timeout"}) {
            if (!ProgramInstalled(program)) {
                GTEST_SKIP() << program << " is not installed; this test needs a virtual X server";
            }
        }
        if (WithWindowManager() && !ProgramInstalled("openbox")) {
            GTEST_SKIP() << "openbox is not installed; this test needs a window manager";
        }
        std::string why;
        ASSERT_TRUE(display.Start(ScreenWidth, ScreenHeight, &why)) << why;
        if (WithWindowManager()) {
            ASSERT_TRUE(display.StartWindowManager(&why)) << why;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        // The software renderer, drawing straight into the window, makes the frames
        // the same on every machine, whatever graphics drivers it has.
        if (ThroughRenderer()) {
            setenv("SDL_RENDER_DRIVER", "software", 1);
        } else {
            unsetenv("SDL_RENDER_DRIVER");
        }
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        const LibraryLeakScope startingSdl;
        ASSERT_EQ(SdlDesktop::Create(&desktop, &why), D3D_OK) << why;
        ASSERT_EQ(desktop->CreateMainWindow(WindowDescription{"Corvanti", 312, 213, false}, &events, &window), D3D_OK);
    }

    void TearDown() override {
        // The desktop lets go of the server before the server ends.
        desktop.reset();
        display.Stop();
    }

    // Pumps the desktop's messages until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeLimit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (desktop->PumpMessages() != D3D_OK) return false;
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The X window with the caption, shown or not; empty when there is none.
    static std::string FindWindow(bool onlyVisible) {
        std::string found;
        const std::string options = onlyVisible ? "--onlyvisible " : "";
        if (!RunCommand("xdotool search " + options + "--name '^Corvanti$'", &found)) return std::string();
        return found.substr(0, found.find('\n'));
    }

    static bool ReadGeometry(const std::string& windowId, Geometry* pGeometry) {
        std::string text;
        if (!RunCommand("xdotool getwindowgeometry --shell " + windowId, &text)) return false;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = line.substr(0, equals);
            const int value = std::atoi(line.c_str() + equals + 1);
            if (key == "X") pGeometry->x = value;
            if (key == "Y") pGeometry->y = value;
            if (key == "WIDTH") pGeometry->width = value;
            if (key == "HEIGHT") pGeometry->height = value;
        }
        return pGeometry->width > 0 && pGeometry->height > 0;
    }

    HRESULT PresentQuarteredFrame() {
        const std::vector<std::uint32_t> pixels = QuarteredFrame();
        return desktop->PresenterForWindow(window)->PresentFrame(
            FrameView{pixels.data(), FrameWidth, FrameHeight, FrameWidth}, D3DPRESENT_INTERVAL_DEFAULT);
    }

    // Shows the window and presents until the window is on the screen with the
    // expected size (any, when zero), then gives its place.
    void ShowFrame(int expectedWidth, int expectedHeight, Geometry* pGeometry) {
        ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
        std::string windowId;
        Geometry geometry;
        const bool placed = PumpUntil([&] {
            if (PresentQuarteredFrame() != D3D_OK) return false;
            windowId = FindWindow(true);
            if (windowId.empty() || !ReadGeometry(windowId, &geometry)) return false;
            return expectedWidth == 0 || (geometry.width == expectedWidth && geometry.height == expectedHeight);
        });
        ASSERT_TRUE(placed) << "window " << windowId << " is " << geometry.width << "x" << geometry.height;
        // One more frame, now that the window has its final size.
        ASSERT_EQ(desktop->PumpMessages(), D3D_OK);
        ASSERT_EQ(PresentQuarteredFrame(), D3D_OK);
        *pGeometry = geometry;
    }

    // Checks the middle of each quarter of the fitted frame and the bars beside it.
    static void ExpectFrameIn(const Screenshot& shot, const Geometry& window) {
        const FitRectangle fit = FitFrame(FrameWidth, FrameHeight, window.width, window.height);
        const int left = window.x + fit.x + fit.width / 4;
        const int right = window.x + fit.x + fit.width * 3 / 4;
        const int top = window.y + fit.y + fit.height / 4;
        const int bottom = window.y + fit.y + fit.height * 3 / 4;
        EXPECT_EQ(shot.At(left, top), TopLeftColour);
        EXPECT_EQ(shot.At(right, top), TopRightColour);
        EXPECT_EQ(shot.At(left, bottom), BottomLeftColour);
        EXPECT_EQ(shot.At(right, bottom), BottomRightColour);
        if (fit.x >= 2) {
            const int middle = window.y + window.height / 2;
            EXPECT_EQ(shot.At(window.x + fit.x / 2, middle), 0u);
            EXPECT_EQ(shot.At(window.x + window.width - 1 - fit.x / 2, middle), 0u);
        }
    }

    // The window covers the display at its own mode, and the frame fills the window as
    // far as the aspect allows: 640 x 480 fits 1280 x 720 as 960 x 720, with bars of
    // 160 pixels at either side.
    void ExpectFrameCoversTheDisplay() {
        Geometry geometry;
        ASSERT_NO_FATAL_FAILURE(ShowFrame(ScreenWidth, ScreenHeight, &geometry));
        EXPECT_EQ(geometry.x, 0);
        EXPECT_EQ(geometry.y, 0);
        std::string displaySize;
        ASSERT_TRUE(RunCommand("xdotool getdisplaygeometry", &displaySize));
        EXPECT_EQ(displaySize, "1280 720\n");

        Screenshot shot;
        std::string why;
        ASSERT_TRUE(TakeScreenshot(&shot, &why)) << why;
        ASSERT_EQ(shot.width, ScreenWidth);
        ASSERT_EQ(shot.height, ScreenHeight);
        ExpectFrameIn(shot, geometry);
        EXPECT_EQ(shot.At(159, 360), 0u);
        EXPECT_EQ(shot.At(1120, 360), 0u);
    }

    VirtualDisplay display;
    EventCounter events;
    std::unique_ptr<SdlDesktop> desktop;
    HWND window = nullptr;
};

class XServerWithWindowManagerTest : public XServerTest {
protected:
    bool WithWindowManager() const override { return true; }
};

class XServerOwnSurfaceTest : public XServerTest {
protected:
    bool ThroughRenderer() const override { return false; }

    HRESULT Present(const std::vector<std::uint32_t>& pixels, const FrameRegion& changed) {
        return desktop->PresenterForWindow(window)->PresentFrame(
            FrameView{pixels.data(), FrameWidth, FrameHeight, FrameWidth, changed}, D3DPRESENT_INTERVAL_IMMEDIATE);
    }

    // The screen as a present of the whole frame leaves it: black, the frame scaled
    // into its fit.
    static std::vector<std::uint32_t> WholeScale(const std::vector<std::uint32_t>& pixels) {
        std::vector<std::uint32_t> screen(std::size_t{ScreenWidth} * ScreenHeight, 0);
        const FitRectangle fit = FitFrame(FrameWidth, FrameHeight, ScreenWidth, ScreenHeight);
        EXPECT_TRUE(ScaleFrameRegion(FrameView{pixels.data(), FrameWidth, FrameHeight, FrameWidth}, fit, fit,
                                     screen.data(), ScreenWidth));
        return screen;
    }
};

// The window carries a full-screen device, so its fixed size is the display's from the
// start: nothing is resized once it is shown.
TEST_F(XServerTest, WindowIsMadeHiddenWithItsCaptionTheDisplaysFixedSizeAndNoTaskBarEntry) {
    EXPECT_TRUE(FindWindow(true).empty());
    const std::string windowId = FindWindow(false);
    ASSERT_FALSE(windowId.empty());

    std::string properties;
    ASSERT_TRUE(RunCommand("xprop -id " + windowId + " WM_NAME _NET_WM_STATE WM_NORMAL_HINTS", &properties));
    EXPECT_NE(properties.find("\"Corvanti\""), std::string::npos) << properties;
    EXPECT_NE(properties.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << properties;
    EXPECT_NE(properties.find("minimum size: 1280 by 720"), std::string::npos) << properties;
    EXPECT_NE(properties.find("maximum size: 1280 by 720"), std::string::npos) << properties;

    ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
    EXPECT_TRUE(PumpUntil([] { return !FindWindow(true).empty(); }));
}

// A full-screen program shows no pointer over its window unless it sets one.
// A launcher's startup id names the window it started, so that the window manager
// activates it, and the launch ends once the window shows; neither token is left for the
// processes the program starts. The id needs quoting in the message.
TEST_F(XServerWithWindowManagerTest, ALaunchersStartupIdNamesTheWindowAndEndsTheLaunch) {
    const std::string id = "quillmere \"launch\"_TIME42";
    ASSERT_EQ(setenv("DESKTOP_STARTUP_ID", id.c_str(), 1), 0);
    ASSERT_EQ(setenv("XDG_ACTIVATION_TOKEN", "a-token", 1), 0);
    const std::unique_ptr<RootMessageListener> launcher = RootMessageListener::Start();
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
    EXPECT_EQ(launcher->NextStartupMessage(std::chrono::seconds(5)), "remove: ID=\"quillmere \\\"launch\\\"_TIME42\"");
    EXPECT_EQ(WindowStartupId(FindWindow(true)), id);
    EXPECT_EQ(getenv("DESKTOP_STARTUP_ID"), nullptr);
    EXPECT_EQ(getenv("XDG_ACTIVATION_TOKEN"), nullptr);
}

// A manager that offers it is asked to keep the shown window full screen on its one
// monitor, the first of the server's list (where RandR puts the primary), by its index
// at each edge, as an ordinary application.
TEST_F(XServerWithWindowManagerTest, AManagerThatOffersItIsAskedForTheOneMonitor) {
    const std::unique_ptr<RootMessageListener> manager = RootMessageListener::Start();
    ASSERT_NE(manager, nullptr);
    manager->AnnounceSupport("_NET_WM_FULLSCREEN_MONITORS");
    ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
    const std::optional<std::array<long, 5>> request =
        manager->NextFullScreenMonitorsRequest(std::chrono::seconds(5));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(*request, (std::array<long, 5>{0, 0, 0, 0, 1}));
}

TEST_F(XServerWithWindowManagerTest, AManagerThatDoesNotOfferItIsNotAsked) {
    const std::unique_ptr<RootMessageListener> manager = RootMessageListener::Start();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
    EXPECT_FALSE(manager->NextFullScreenMonitorsRequest(std::chrono::milliseconds(500)).has_value());
}

TEST_F(XServerTest, ThePointerIsHiddenOverTheShownWindow) {
    ASSERT_TRUE(RunCommand("xdotool mousemove 640 360", nullptr));
    bool shows = false;
    ASSERT_TRUE(PointerShows(&shows));
    EXPECT_TRUE(shows) << "the display's own pointer shows before the window does";

    Geometry geometry;
    ASSERT_NO_FATAL_FAILURE(ShowFrame(ScreenWidth, ScreenHeight, &geometry));
    ASSERT_TRUE(PumpUntil([&shows] { return PointerShows(&shows) && !shows; }, std::chrono::seconds(3)));
    EXPECT_FALSE(shows);
}

// A window manager carries out the request for full screen; without one the window is
// placed over the display all the same.
TEST_F(XServerTest, WithoutAWindowManagerTheFrameStillCoversTheDisplay) {
    ExpectFrameCoversTheDisplay();
}

// Without a graphics device the frame goes into the window's own surface, and after
// the first only what changed is scaled and sent: the screen shows each frame as a
// present of the whole frame would, whether the square, the light's point, both or
// nothing changed.
TEST_F(XServerOwnSurfaceTest, PresentsOfWhatChangedShowTheWholeFrame) {
    if (GraphicsDevicePresent()) GTEST_SKIP() << "with a graphics device the frame may go through OpenGL";
    std::vector<std::uint32_t> frame = NoiseFrame(1);
    ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
    std::string windowId;
    Geometry geometry;
    ASSERT_TRUE(PumpUntil([&] {
        if (Present(frame, FrameRegion::Whole()) != D3D_OK) return false;
        windowId = FindWindow(true);
        return !windowId.empty() && ReadGeometry(windowId, &geometry) && geometry.width == ScreenWidth &&
               geometry.height == ScreenHeight;
    }));
    ASSERT_EQ(desktop->PumpMessages(), D3D_OK);
    ASSERT_EQ(Present(frame, FrameRegion::Whole()), D3D_OK);

    unsigned seed = 2;
    for (const FrameChange& change : FrameChanges()) {
        const FrameRegion region = ApplyChange(change, NoiseFrame(seed++), frame);
        ASSERT_EQ(Present(frame, region), D3D_OK) << change.name;
        Screenshot shot;
        std::string why;
        ASSERT_TRUE(TakeScreenshot(&shot, &why)) << why;
        ASSERT_EQ(shot.width, ScreenWidth);
        const std::vector<std::uint32_t> expected = WholeScale(frame);
        int wrong = 0;
        for (std::size_t at = 0; at < expected.size(); ++at) wrong += shot.pixels[at] != (expected[at] & 0x00FFFFFF);
        EXPECT_EQ(wrong, 0) << change.name;
    }
}

TEST_F(XServerWithWindowManagerTest, FullScreenCoversTheDisplayWithBlackBarsAndKeepsItsMode) {
    ExpectFrameCoversTheDisplay();
}

TEST_F(XServerTest, MotionAndAClickReachTheHandlersInClientPixels) {
    Geometry geometry;
    ASSERT_NO_FATAL_FAILURE(ShowFrame(0, 0, &geometry));

    ASSERT_TRUE(RunCommand(
        "xdotool mousemove --sync " + std::to_string(geometry.x + 100) + " " + std::to_string(geometry.y + 50),
        nullptr));
    EXPECT_TRUE(PumpUntil([&] { return events.lastX == 100.0f && events.lastY == 50.0f; }))
        << "last move at " << events.lastX << ", " << events.lastY;
    EXPECT_EQ(events.lastButton, 0);
    EXPECT_EQ(events.lastShift, 0);
    EXPECT_EQ(events.clicks, 0);

    ASSERT_TRUE(RunCommand("xdotool click 1", nullptr));
    EXPECT_TRUE(PumpUntil([&] { return events.clicks > 0; }));
    EXPECT_EQ(events.clicks, 1);
}

// A click made the moment the window is shown, before the first frame is presented,
// waits in the queue for the first pump, as a message queue keeps it.
TEST_F(XServerWithWindowManagerTest, AClickAsSoonAsTheWindowIsShownIsKeptForTheFirstPump) {
    ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
    ASSERT_TRUE(RunCommand("xdotool mousemove 640 360 click 1", nullptr));
    // The first frames go out, as the program's set-up and first frame would, before
    // anything is pumped.
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(PresentQuarteredFrame(), D3D_OK);
    // xdotool returns once the server has the click, maybe before it reaches the
    // program; a click dropped on the way never comes, however long the pumps go on.
    EXPECT_TRUE(PumpUntil([&] { return events.clicks > 0; }));
    EXPECT_EQ(events.clicks, 1);
}

TEST_F(XServerTest, MotionReportsButtonsAndShiftAndAnyButtonClicks) {
    Geometry geometry;
    ASSERT_NO_FATAL_FAILURE(ShowFrame(0, 0, &geometry));
    const std::string windowId = FindWindow(true);

    // Shift held, the right button down, then a move.
    ASSERT_TRUE(RunCommand("xdotool windowfocus --sync " + windowId + " keydown shift mousedown 3 " +
                               "mousemove --sync " + std::to_string(geometry.x + 120) + " " +
                               std::to_string(geometry.y + 60),
                           nullptr));
    EXPECT_TRUE(PumpUntil([&] { return events.lastX == 120.0f && events.lastY == 60.0f; }));
    EXPECT_EQ(events.lastButton, 2);
    EXPECT_EQ(events.lastShift, 1);
    EXPECT_EQ(events.clicks, 0);

    // Releasing the right button inside the window is a click too.
    ASSERT_TRUE(RunCommand("xdotool mouseup 3 keyup shift", nullptr));
    EXPECT_TRUE(PumpUntil([&] { return events.clicks > 0; }));
    EXPECT_EQ(events.clicks, 1);
}

TEST_F(XServerWithWindowManagerTest, ARequestToCloseTheWindowCountsAsAClick) {
    Geometry geometry;
    ASSERT_NO_FATAL_FAILURE(ShowFrame(ScreenWidth, ScreenHeight, &geometry));
    // The window manager's key for closing the active window asks the window to close.
    // On a busy machine the manager may not have the window active yet when the key
    // arrives and drops it, so the request is made again until it is answered.
    bool closeRequested = false;
    for (int attempt = 0; attempt < 5 && !closeRequested; ++attempt) {
        ASSERT_TRUE(RunCommand("xdotool windowactivate --sync " + FindWindow(true) + " key alt+F4", nullptr));
        closeRequested = PumpUntil([&] { return events.clicks > 0; }, std::chrono::seconds(3));
    }
    EXPECT_TRUE(closeRequested);
    EXPECT_EQ(events.clicks, 1);
    EXPECT_FALSE(FindWindow(true).empty());
}

TEST_F(XServerTest, KeysDoNothingAndARequestToEndCountsAsAClick) {
    Geometry geometry;
    ASSERT_NO_FATAL_FAILURE(ShowFrame(0, 0, &geometry));
    const std::string windowId = FindWindow(true);
    ASSERT_TRUE(RunCommand("xdotool windowfocus --sync " + windowId + " key Escape space Return", nullptr));
    // Long enough for the keys to reach the window.
    EXPECT_FALSE(PumpUntil([&] { return events.clicks > 0; }, std::chrono::milliseconds(300)));

    // The interrupt signal is a request to end the program, which counts as a click.
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(PumpUntil([&] { return events.clicks > 0; }));
    EXPECT_EQ(events.clicks, 1);
}

TEST_F(XServerWithWindowManagerTest, MessageBoxShowsTheTextUntilItsButtonIsPressed) {
    ASSERT_EQ(desktop->ShowWindow(window), D3D_OK);
    // The window has the focus when the box comes, as the program's has: SDL then raises
    // it again from the box's process once the box is closed, which must not reach the
    // program's own connection (the program would abort or wait for ever on it after).
    ASSERT_TRUE(PumpUntil([] { return !FindWindow(true).empty(); }));
    ASSERT_TRUE(RunCommand("xdotool windowactivate --sync " + FindWindow(true), nullptr));
    // Long enough for the window to hear of its focus; the focus is no click.
    EXPECT_FALSE(PumpUntil([&] { return events.clicks > 0; }, std::chrono::milliseconds(300)));
    // The box blocks this thread. Another presses Return, the box's default button,
    // whenever the box is the active window, until the box is gone; if it is still up
    // after a few seconds, it ends the box's process so that the test fails rather
    // than waits for ever.
    std::atomic<bool> boxClosed = false;
    bool pointerChecked = false;
    bool pointerShowsOverBox = false;
    std::thread pressReturn([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string activeName;
        while (!boxClosed && std::chrono::steady_clock::now() < deadline) {
            if (RunCommand("xdotool getactivewindow getwindowname", &activeName) && activeName == "Quillmere\n") {
                // The pointer shows over the box, for its button.
                pointerChecked = RunCommand("xdotool getactivewindow mousemove --window %1 20 20", nullptr) &&
                                 PointerShows(&pointerShowsOverBox);
                RunCommand("xdotool key Return", nullptr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!boxClosed) EndChildProcessesOfThisProgram();
    });
    testing::internal::CaptureStderr();
    const HRESULT result = desktop->MessageBox(window, "Your device cannot do this, exiting.", "Quillmere");
    const std::string written = testing::internal::GetCapturedStderr();
    boxClosed = true;
    pressReturn.join();
    EXPECT_EQ(result, D3D_OK);
    EXPECT_EQ(written, "");
    EXPECT_TRUE(pointerChecked);
    EXPECT_TRUE(pointerShowsOverBox);
    // The program's own connection still serves it.
    EXPECT_EQ(desktop->PumpMessages(), D3D_OK);
    EXPECT_EQ(PresentQuarteredFrame(), D3D_OK);
}

TEST_F(XServerTest, PresentAfterTheWindowIsDestroyedLosesTheDevice) {
    IPresenter* presenter = desktop->PresenterForWindow(window);
    ASSERT_NE(presenter, nullptr);
    ASSERT_EQ(PresentQuarteredFrame(), D3D_OK);
    ASSERT_EQ(desktop->DestroyWindow(window), D3D_OK);
    const std::vector<std::uint32_t> pixels = QuarteredFrame();
    EXPECT_EQ(presenter->PresentFrame(FrameView{pixels.data(), FrameWidth, FrameHeight, FrameWidth},
                                      D3DPRESENT_INTERVAL_IMMEDIATE),
              D3DERR_DEVICELOST);
    EXPECT_EQ(desktop->PresenterForWindow(window), nullptr);
    EXPECT_EQ(desktop->DestroyWindow(window), E_INVALIDARG);
    EXPECT_EQ(desktop->DestroyWindow(nullptr), E_INVALIDARG);
    EXPECT_TRUE(FindWindow(false).empty());
}

}  // namespace

TEST_F(XServerTest, AWindowAnotherProgramDestroysLosesTheDeviceInXlibsWords) {
    Geometry geometry;
    ASSERT_NO_FATAL_FAILURE(ShowFrame(0, 0, &geometry));
    const std::string windowId = FindWindow(true);
    ASSERT_FALSE(windowId.empty());
    ASSERT_TRUE(RunCommand("xdotool windowclose " + windowId, nullptr));
    // Xlib hears of the loss when a request about the window fails, at a later present.
    ASSERT_TRUE(PumpUntil([this] { return PresentQuarteredFrame() == D3DERR_DEVICELOST; }));
    std::string cause;
    ASSERT_EQ(desktop->GetFailureCause(&cause), D3D_OK);
    EXPECT_THAT(cause, testing::AnyOf("BadWindow (invalid Window parameter)",
                                      "BadDrawable (invalid Pixmap or Window parameter)"));
}

// A window SDL cannot make keeps SDL's own words as its failure's cause, and the next
// call clears them: with an EGL library that does not exist, no window for the OpenGL ES
// renderer the user names can be made.
TEST(XServerFailureTest, AWindowSdlCannotMakeFailsWithSdlsOwnWords) {
    for (const char* program : {"Xvfb", "xprop", "timeout"}) {
        if (!ProgramInstalled(program)) GTEST_SKIP() << program << " is not installed; this test needs an X server";
    }
    VirtualDisplay display;
    std::string why;
    ASSERT_TRUE(display.Start(640, 480, &why)) << why;
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1", 1);
    setenv("SDL_RENDER_DRIVER", "opengles2", 1);
    {
        const LibraryLeakScope startingSdl;
        std::unique_ptr<SdlDesktop> desktop;
        ASSERT_EQ(SdlDesktop::Create(&desktop, &why), D3D_OK) << why;
        std::string cause;
        ASSERT_EQ(desktop->GetFailureCause(&cause), D3D_OK);
        EXPECT_EQ(cause, "");

        const WindowDescription description{"Corvanti", 312, 213, false};
        struct NoEvents final : IWindowEvents {
            void Click() override {}
            void MouseMove(std::int16_t, std::int16_t, float, float) override {}
        } events;
        HWND window = nullptr;
        EXPECT_EQ(desktop->CreateMainWindow(description, &events, &window), E_FAIL);
        ASSERT_EQ(desktop->GetFailureCause(&cause), D3D_OK);
        EXPECT_NE(cause.find("EGL"), std::string::npos) << cause;

        EXPECT_EQ(desktop->ShowWindow(nullptr), E_INVALIDARG);
        ASSERT_EQ(desktop->GetFailureCause(&cause), D3D_OK);
        EXPECT_EQ(cause, "a window this desktop did not make, or destroyed")
            << "an argument the desktop refuses itself has its own words, none of SDL's";
        EXPECT_EQ(desktop->GetFailureCause(nullptr), E_INVALIDARG);
    }
    for (const char* variable : {"SDL_RENDER_DRIVER", "SDL_VIDEO_EGL_DRIVER", "SDL_VIDEO_X11_FORCE_EGL", "SDL_VIDEODRIVER"}) {
        unsetenv(variable);
    }
    display.Stop();
}
