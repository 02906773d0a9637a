// The Windows desktop on a real window system (Wine's, on a virtual display): the window
// it makes, the pointer it hides over it, what its pump makes of the messages a user's
// actions put in the queue, its destruction and the program's folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/ResultCodes.h"
#include "platform/desktop/win32/Win32Desktop.h"
#include "platform/process/ExecutablePath.h"
#include "tests/windows/SystemWindowProbe.h"

namespace {

struct Move {
    std::int16_t button;
    std::int16_t shift;
    float x;
    float y;
};

class EventLog final : public IWindowEvents {
public:
    void Click() override { ++clicks; }
    void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
        moves.push_back(Move{Button, Shift, X, Y});
    }

    int clicks = 0;
    std::vector<Move> moves;
};

class Win32DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(desktop.CreateMainWindow(WindowDescription{"Corvanti", 312, 213, false}, &events, &window), D3D_OK);
        systemWindow = desktop.SystemWindowOf(window);
        ASSERT_NE(systemWindow, nullptr);
    }

    Win32Desktop desktop;
    EventLog events;
    HWND window = nullptr;
    void* systemWindow = nullptr;
};

TEST_F(Win32DesktopTest, MakesAHiddenFixedOwnedWindowOfTheClientSize) {
    const SystemWindowFacts facts = FactsOfWindow(systemWindow);
    EXPECT_TRUE(facts.exists);
    EXPECT_FALSE(facts.visible);
    EXPECT_EQ(facts.clientWidth, 312);
    EXPECT_EQ(facts.clientHeight, 213);
    EXPECT_EQ(facts.caption, "Corvanti");
    EXPECT_TRUE(facts.owned);
    EXPECT_FALSE(facts.asksForTaskBarButton);
    EXPECT_FALSE(facts.resizable);
    EXPECT_FALSE(facts.hasMaximiseBox);
    EXPECT_FALSE(facts.hasMinimiseBox);

    ASSERT_EQ(desktop.ShowWindow(window), D3D_OK);
    EXPECT_TRUE(FactsOfWindow(systemWindow).visible);
}

TEST_F(Win32DesktopTest, ThePointerIsHiddenOverTheWindowAndKeptOverItsFrame) {
    ASSERT_EQ(desktop.ShowWindow(window), D3D_OK);
    const PointerShapes shapes = PointerShapesOfWindow(systemWindow);
    EXPECT_FALSE(shapes.overClientArea);
    EXPECT_TRUE(shapes.overCaption);
}

TEST_F(Win32DesktopTest, AnEmptyQueueIsPumpedWithoutWaiting) {
    ASSERT_EQ(desktop.PumpMessages(), D3D_OK);
    ASSERT_EQ(desktop.PumpMessages(), D3D_OK);
    EXPECT_EQ(events.clicks, 0);
}

TEST_F(Win32DesktopTest, EachEndRequestCountsAsOneClickAndLeavesTheWindow) {
    const struct {
        const char* name;
        std::vector<PostedMessage> messages;
        int clicks;
    } cases[] = {
        {"close request", {PostedMessage::Close}, 1},
        {"end of session", {PostedMessage::EndOfSession}, 1},
        {"press and release inside", {PostedMessage::LeftButtonDown, PostedMessage::LeftButtonUp}, 1},
        {"release alone", {PostedMessage::LeftButtonUp}, 0},
        {"two close requests", {PostedMessage::Close, PostedMessage::Close}, 2},
    };
    for (const auto& c : cases) {
        events.clicks = 0;
        for (PostedMessage message : c.messages) ASSERT_TRUE(PostToWindow(systemWindow, message, 10, 10)) << c.name;
        ASSERT_EQ(desktop.PumpMessages(), D3D_OK) << c.name;
        EXPECT_EQ(events.clicks, c.clicks) << c.name;
        EXPECT_TRUE(FactsOfWindow(systemWindow).exists) << c.name;
    }
}

TEST_F(Win32DesktopTest, AButtonReleasedOutsideTheClientAreaIsNoClick) {
    ASSERT_TRUE(PostToWindow(systemWindow, PostedMessage::LeftButtonDown, 10, 10));
    ASSERT_TRUE(PostToWindow(systemWindow, PostedMessage::LeftButtonUp, 400, 10));
    ASSERT_EQ(desktop.PumpMessages(), D3D_OK);
    EXPECT_EQ(events.clicks, 0);
}

TEST_F(Win32DesktopTest, MotionGivesTheButtonsTheShiftKeysAndTheClientPixel) {
    ASSERT_TRUE(PostToWindow(systemWindow, PostedMessage::MoveWithLeftButtonAndShift, 30, 40));
    ASSERT_EQ(desktop.PumpMessages(), D3D_OK);
    ASSERT_EQ(events.moves.size(), 1u);
    EXPECT_EQ(events.moves[0].button, 1);
    EXPECT_EQ(events.moves[0].shift & 1, 1);
    EXPECT_EQ(events.moves[0].x, 30.0f);
    EXPECT_EQ(events.moves[0].y, 40.0f);
}

TEST_F(Win32DesktopTest, ADestroyedWindowIsGoneAndItsHandleRefused) {
    ASSERT_EQ(desktop.DestroyWindow(window), D3D_OK);
    EXPECT_FALSE(FactsOfWindow(systemWindow).exists);
    EXPECT_EQ(desktop.SystemWindowOf(window), nullptr);
    EXPECT_EQ(desktop.DestroyWindow(window), E_INVALIDARG);
    EXPECT_EQ(desktop.ShowWindow(window), E_INVALIDARG);
    EXPECT_EQ(desktop.MessageBox(window, "text", "Quillmere"), E_INVALIDARG);
    EXPECT_EQ(desktop.PumpMessages(), D3D_OK);
}

TEST_F(Win32DesktopTest, RefusesAWindowWithoutHandlersOrSize) {
    WindowDescription description{"Corvanti", 312, 213, false};
    HWND other = nullptr;
    EXPECT_EQ(desktop.CreateMainWindow(description, nullptr, &other), E_INVALIDARG);
    EXPECT_EQ(desktop.CreateMainWindow(description, &events, nullptr), E_INVALIDARG);
    description.clientWidth = 0;
    EXPECT_EQ(desktop.CreateMainWindow(description, &events, &other), E_INVALIDARG);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(desktop.SystemWindowOf(nullptr), nullptr);
}

TEST_F(Win32DesktopTest, TheProgramFolderIsTheExecutablesWithForwardSeparators) {
    std::string folder;
    ASSERT_EQ(desktop.GetProgramFolder(&folder), D3D_OK);
    ASSERT_GE(folder.size(), 3u);
    EXPECT_EQ(folder[1], ':');
    EXPECT_EQ(folder.find('\\'), std::string::npos);
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(folder.c_str())) + u8"/windows_desktop_tests" +
        std::u8string(reinterpret_cast<const char8_t*>(ExecutableFileSuffix)))));
}

}  // namespace
