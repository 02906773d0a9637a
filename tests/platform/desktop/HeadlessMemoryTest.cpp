// The headless desktop and the message line of the desktops when memory runs out: each
// call gives E_OUTOFMEMORY, throws nothing, and keeps what it held before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/ResultCodes.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/process/StandardStreams.h"
#include "tests/support/ReplacedAllocator.h"

namespace {

using testing::ElementsAre;

// Does nothing with its events: CreateMainWindow refuses a null pointer for the handlers, so the
// tests need an object to give it.
class NoEvents final : public IWindowEvents {
public:
    void Click() override {}
    void MouseMove(std::int16_t, std::int16_t, float, float) override {}
};

WindowDescription MainWindow() {
    return WindowDescription{"Corvanti", 312, 213, false};
}

TEST(HeadlessDesktopMemoryTest, PresentWithoutMemoryFailsAndKeepsThePreviousFrame) {
    HeadlessDesktop desktop;
    NoEvents events;
    HWND window = nullptr;
    ASSERT_EQ(desktop.CreateMainWindow(MainWindow(), &events, &window), D3D_OK);
    IPresenter* presenter = desktop.PresenterForWindow(window);
    ASSERT_NE(presenter, nullptr);
    const std::uint32_t small[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(presenter->PresentFrame(FrameView{small, 3, 2, 3}, D3DPRESENT_INTERVAL_DEFAULT), D3D_OK);

    // Made before the refusal starts, so that only the desktop's own request can fail. A copy of
    // this frame takes 64 * 64 * 4 = 16384 bytes, far above the 1024 given to the refusal.
    const std::vector<std::uint32_t> large(64 * 64, 7);
    HRESULT result = D3D_OK;
    {
        const AllocationRefusal refusal(1024);
        // The interval differs from the first present's, so a failure that had already changed
        // part of the kept frame would show in the checks below.
        result = presenter->PresentFrame(FrameView{large.data(), 64, 64, 64}, D3DPRESENT_INTERVAL_IMMEDIATE);
    }
    // Checked after the block, when the refusal has ended, because the test framework may need
    // memory itself.
    EXPECT_EQ(result, E_OUTOFMEMORY);
    const CapturedFrame& frame = desktop.LastFrame();
    EXPECT_EQ(frame.width, 3u);
    EXPECT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.presentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_THAT(frame.pixels, ElementsAre(1u, 2u, 3u, 4u, 5u, 6u));
    EXPECT_EQ(desktop.PresentCount(), 1u);
}

TEST(HeadlessDesktopMemoryTest, WindowWithoutMemoryIsNotMade) {
    HeadlessDesktop desktop;
    NoEvents events;
    HWND window = nullptr;
    HRESULT result = D3D_OK;
    {
        const AllocationRefusal refusal(1);
        result = desktop.CreateMainWindow(MainWindow(), &events, &window);
    }
    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_EQ(window, nullptr);
    // The same call succeeds once there is memory, so the failed attempt left nothing behind that
    // stands in its way.
    ASSERT_EQ(desktop.CreateMainWindow(MainWindow(), &events, &window), D3D_OK);
    EXPECT_NE(desktop.WindowState(window), nullptr);
}

TEST(HeadlessDesktopMemoryTest, MessageBoxWithoutMemoryIsNotRecorded) {
    HeadlessDesktop desktop;
    // A short text would fit inside the string object, and copying it would ask for no memory that
    // could be refused.
    const std::string text = "a text longer than any string kept in place";
    HRESULT result = D3D_OK;
    {
        const AllocationRefusal refusal(1);
        result = desktop.MessageBox(nullptr, text, "Quillmere");
    }
    EXPECT_EQ(result, E_OUTOFMEMORY);
    // The box must not be left in the list half made.
    EXPECT_TRUE(desktop.MessageBoxes().empty());
}

// The line that a message box shown nowhere else becomes, as the SDL desktop writes it.
TEST(StandardStreamsMemoryTest, MessageLineWithoutMemoryIsRefused) {
    const std::string text = "a text longer than any string kept in place";
    HRESULT result = D3D_OK;
    {
        const AllocationRefusal refusal(1);
        // Called directly, without a desktop; running out of memory has to come back as a result
        // and not as an exception.
        result = WriteMessageToStandardError("Quillmere", text);
    }
    EXPECT_EQ(result, E_OUTOFMEMORY);
}

}  // namespace
