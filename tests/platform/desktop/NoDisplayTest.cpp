// Without a display the SDL desktop is refused at once, with one line that says why.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "gfx/ResultCodes.h"
#include "platform/desktop/sdl/SdlDesktop.h"
#include "platform/desktop/sdl/WindowSystems.h"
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

// A message box is tried only on a display that answers: one that is not named, or that
// nothing listens on, does not; a driver whose display is not tried here is let be.
TEST(NoDisplayTest, OnlyADisplayThatAnswersIsOneForABox) {
    struct Case {
        const char* driver;
        const char* display;
        const char* waylandDisplay;
        bool answers;
    };
    for (const Case& c : {Case{"x11", nullptr, nullptr, false}, Case{"x11", ":1999", nullptr, false},
                          Case{"wayland", nullptr, nullptr, false},
                          Case{"wayland", nullptr, "/nonexistent/wayland-0", false},
                          Case{"kmsdrm", nullptr, nullptr, true}, Case{nullptr, ":1999", nullptr, true}}) {
        if (c.display != nullptr) {
            setenv("DISPLAY", c.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        if (c.waylandDisplay != nullptr) {
            setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
        } else {
            unsetenv("WAYLAND_DISPLAY");
        }
        EXPECT_EQ(VideoDisplayAnswers(c.driver), c.answers)
            << (c.driver != nullptr ? c.driver : "no driver") << " on " << (c.display != nullptr ? c.display : "")
            << (c.waylandDisplay != nullptr ? c.waylandDisplay : "");
    }
}

// A video driver the user names that shows no window would run the program with nothing
// to see or click: it is refused at the start with a line that names it.
TEST(NoDisplayTest, AVideoDriverThatShowsNoWindowIsRefused) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const char* driver : {"dummy", "offscreen", "evdev"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        const LibraryLeakScope startingSdl;
        std::string why;
        std::unique_ptr<SdlDesktop> desktop;
        EXPECT_EQ(SdlDesktop::Create(&desktop, &why), E_FAIL) << driver;
        EXPECT_EQ(desktop, nullptr) << driver;
        EXPECT_EQ(why, std::string("SDL_VIDEODRIVER names the video driver \"") + driver +
                           "\", which shows no window; the program needs a display");
    }
    unsetenv("SDL_VIDEODRIVER");
}

TEST(NoDisplayTest, ANullOutputIsRefused) {
    EXPECT_EQ(SdlDesktop::Create(nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
