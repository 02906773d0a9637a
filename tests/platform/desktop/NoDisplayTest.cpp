// Without a display the SDL desktop is refused at once, with one line that says why.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/ResultCodes.h"
#include "platform/desktop/sdl/SdlDesktop.h"
#include "tests/platform/desktop/LibraryLeakScope.h"

namespace {

TEST(NoDisplayTest, WithoutDisplayVariablesTheDesktopIsRefused) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string why;
    std::unique_ptr<SdlDesktop> desktop;
    EXPECT_EQ(SdlDesktop::Create(&desktop, &why), E_FAIL);
    EXPECT_EQ(desktop, nullptr);
    EXPECT_EQ(why, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

TEST(NoDisplayTest, AnUnreachableDisplayIsRefusedWithTheSystemsReason) {
    // No X server listens on this display number, on its local socket or on its TCP port
    // on this machine.
    setenv("DISPLAY", ":1999", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const LibraryLeakScope startingSdl;
    std::string why;
    std::unique_ptr<SdlDesktop> desktop;
    EXPECT_EQ(SdlDesktop::Create(&desktop, &why), E_FAIL);
    EXPECT_EQ(desktop, nullptr);
    EXPECT_EQ(why.rfind("cannot reach the display: ", 0), 0u) << why;
}

// Without a driver named, SDL would fall back to one that shows nothing; only a window
// system that answers may serve, and the line says which display was tried and why.
TEST(NoDisplayTest, WithoutADriverNamedAnUnreachableDisplayIsRefusedAtOnce) {
    setenv("DISPLAY", ":1999", 1);
    setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-0", 1);
    unsetenv("SDL_VIDEODRIVER");
    const LibraryLeakScope startingSdl;
    std::string why;
    std::unique_ptr<SdlDesktop> desktop;
    EXPECT_EQ(SdlDesktop::Create(&desktop, &why), E_FAIL);
    EXPECT_EQ(desktop, nullptr);
    EXPECT_EQ(why,
              "cannot reach the display: X display \":1999\": /tmp/.X11-unix/X1999: No such file or directory; "
              "Wayland display \"/nonexistent/wayland-0\": /nonexistent/wayland-0: No such file or directory");
}

// SDL's display-less driver has no OpenGL, so a window for the OpenGL renderer the user
// names cannot be made: the failure keeps SDL's own words, and the next call clears them.
TEST(NoDisplayTest, AWindowSdlCannotMakeFailsWithSdlsOwnWords) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    const LibraryLeakScope startingSdl;
    std::unique_ptr<SdlDesktop> desktop;
    ASSERT_EQ(SdlDesktop::Create(&desktop, nullptr), D3D_OK);
    std::string cause;
    ASSERT_EQ(desktop->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "");

    WindowDescription description;
    description.caption = "Corvanti";
    description.clientWidth = 312;
    description.clientHeight = 213;
    HWND window = nullptr;
    struct NoEvents final : IWindowEvents {
        void Click() override {}
        void MouseMove(std::int16_t, std::int16_t, float, float) override {}
    } events;
    EXPECT_EQ(desktop->CreateMainWindow(description, &events, &window), E_FAIL);
    ASSERT_EQ(desktop->GetFailureCause(&cause), D3D_OK);
    EXPECT_NE(cause.find("OpenGL"), std::string::npos) << cause;

    EXPECT_EQ(desktop->ShowWindow(nullptr), E_INVALIDARG);
    ASSERT_EQ(desktop->GetFailureCause(&cause), D3D_OK);
    EXPECT_EQ(cause, "") << "an argument the desktop refuses itself has no words of SDL's";
    EXPECT_EQ(desktop->GetFailureCause(nullptr), E_INVALIDARG);
    desktop.reset();
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_VIDEODRIVER");
}

TEST(NoDisplayTest, ANullOutputIsRefused) {
    EXPECT_EQ(SdlDesktop::Create(nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
