// The SDL desktop on a virtual X server when memory runs out: making the desktop or its
// window gives E_OUTOFMEMORY and leaves nothing behind. Skipped where no virtual X
// server is installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "gfx/ResultCodes.h"
#include "platform/desktop/sdl/SdlDesktop.h"
#include "tests/platform/desktop/LibraryLeakScope.h"
#include "tests/platform/desktop/VirtualDisplay.h"
#include "tests/support/ReplacedAllocator.h"

namespace {

// Refuses memory while the SDL desktop is made, then while its window is, and repeats each call
// once memory is back. The fixture starts the X server and points SDL at it before a test body
// runs, and it holds the desktop each test makes. The repeated call must succeed, which shows that
// the failed one left nothing in the way. The handlers ignore input, as no test here sends any.
class NoEvents final : public IWindowEvents {
public:
    void Click() override {}
    void MouseMove(std::int16_t, std::int16_t, float, float) override {}
};

class XServerMemoryTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"Xvfb", "xdotool", "xprop", "timeout"}) {
            if (!ProgramInstalled(program)) GTEST_SKIP() << program << " is not installed; this test needs an X server";
        }
        std::string why;
        ASSERT_TRUE(display.Start(640, 480, &why)) << why;
        // Set before any desktop is made, since SDL picks its video driver when it starts.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
    }

    // Runs after a skip or a failed start too, when desktop is still null.
    void TearDown() override {
        // The desktop lets go of the server before the server ends.
        desktop.reset();
        display.Stop();
    }

    VirtualDisplay display;
    std::unique_ptr<SdlDesktop> desktop;
};

TEST_F(XServerMemoryTest, DesktopWithoutMemoryIsNotMade) {
    const LibraryLeakScope startingSdl;
    std::string why;
    HRESULT result = D3D_OK;
    {
        // The inner block ends the refusal before the checks, which may need memory themselves.
        const AllocationRefusal refusal(1);
        result = SdlDesktop::Create(&desktop, &why);
    }
    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_EQ(desktop, nullptr);
    EXPECT_EQ(SdlDesktop::Create(&desktop, &why), D3D_OK) << why;
}

TEST_F(XServerMemoryTest, WindowWithoutMemoryIsNotMadeAndLeavesNoWindow) {
    {
        const LibraryLeakScope startingSdl;
        std::string why;
        ASSERT_EQ(SdlDesktop::Create(&desktop, &why), D3D_OK) << why;
    }
    const WindowDescription description{"Corvanti", 312, 213, false};
    NoEvents events;
    HWND window = nullptr;
    HRESULT result = D3D_OK;
    {
        const AllocationRefusal refusal(1);
        result = desktop->CreateMainWindow(description, &events, &window);
    }
    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_EQ(window, nullptr);
    std::string found;
    // Without --onlyvisible the search finds hidden windows too, and xdotool ends with a non-zero
    // status when none matches, so false means no window was left.
    EXPECT_FALSE(RunCommand("xdotool search --name '^Corvanti$'", &found)) << "window " << found;

    EXPECT_EQ(desktop->CreateMainWindow(description, &events, &window), D3D_OK);
    EXPECT_NE(desktop->PresenterForWindow(window), nullptr);
}

}  // namespace
