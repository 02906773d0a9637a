// The rules every desktop keeps its windows by: what a handle names, what is live, and
// what destroying a window takes with it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gfx/ResultCodes.h"
#include "platform/desktop/WindowRegistry.h"

namespace {

// Exercises WindowRegistry with windows that count their closes and presenters that count the
// frames reaching them. Most tests fill the fixture's registry through Add, which makes room,
// hands over a window with its presenter, and returns the handle beside a plain pointer to that
// presenter. Tests then act through the handle or the presenter the registry gives for it, and
// read the outcome from the counting objects. The fixture's windows share one close counter, so a
// test can tell a single close from none or two.
class CountedWindow final : public DesktopWindow {
public:
    explicit CountedWindow(int& closes) : closes_(closes) {}
    void Close() noexcept { ++closes_; }

private:
    int& closes_;
};

// Answers every present with a code of its choosing and counts what reached it, with
// the last frame's changed region.
class CountingPresenter final : public IPresenter {
public:
    HRESULT PresentFrame(const FrameView& frame, UINT) override {
        ++frames;
        lastChanged = frame.changed;
        return answer;
    }

    HRESULT answer = D3D_OK;
    int frames = 0;
    FrameRegion lastChanged = FrameRegion::Whole();
};

using Registry = WindowRegistry<CountedWindow, CountingPresenter>;

class WindowRegistryTest : public testing::Test {
protected:
    // A window made in the registry, with the desktop's presenter behind the one a
    // device gets.
    struct Made {
        HWND handle = nullptr;
        // Not owned: the registry holds the presenter, and keeps it after the window is destroyed,
        // so tests may still read its counts then.
        CountingPresenter* presenter = nullptr;
    };

    Made Add() {
        // Room is used up by the window that takes it, so each call reserves anew. The checks here
        // are EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(registry.Reserve(), D3D_OK);
        auto presenter = std::make_unique<CountingPresenter>();
        // Taken before the move below, which leaves the unique_ptr empty.
        CountingPresenter* kept = presenter.get();
        const HWND handle = registry.Add(std::make_unique<CountedWindow>(closes), std::move(presenter));
        EXPECT_NE(handle, nullptr);
        return Made{handle, kept};
    }

    // A window no registry made.
    CountedWindow foreign{closes};
    // Declared before the registry so that it outlives it: the registry's end closes the windows
    // still live, and each of those closes writes here.
    int closes = 0;
    FailureCause cause;
    Registry registry{cause};
};

TEST_F(WindowRegistryTest, AHandleNamesItsOwnWindowAndNothingElseDoes) {
    const Made first = Add();
    const Made second = Add();
    EXPECT_NE(first.handle, second.handle);
    EXPECT_EQ(registry.FindLive(first.handle), first.handle);
    EXPECT_EQ(registry.FindLive(second.handle), second.handle);
    EXPECT_EQ(registry.Find(second.handle), second.handle);
    EXPECT_NE(registry.PresenterFor(first.handle), nullptr);
    EXPECT_NE(registry.PresenterFor(first.handle), registry.PresenterFor(second.handle));

    // The second handle points to a real window that was never added, so a handle counts only if
    // the registry holds it, not because it points to a window.
    for (const HWND unknown : {static_cast<HWND>(nullptr), static_cast<HWND>(&foreign)}) {
        EXPECT_EQ(registry.FindLive(unknown), nullptr);
        EXPECT_EQ(registry.Find(unknown), nullptr);
        EXPECT_EQ(registry.PresenterFor(unknown), nullptr);
        EXPECT_FALSE(registry.Destroy(unknown));
    }
    EXPECT_EQ(closes, 0);
}

TEST_F(WindowRegistryTest, ALiveWindowsPresenterPassesPresentsAndTheirResultsOn) {
    const Made made = Add();
    IPresenter* presenter = registry.PresenterFor(made.handle);
    const std::uint32_t pixel = 0x00FF8040u;
    // A failure comes first, since a success alone could not show that the code is the desktop
    // presenter's own.
    made.presenter->answer = E_FAIL;
    EXPECT_EQ(presenter->PresentFrame(FrameView{&pixel, 1, 1, 1}, D3DPRESENT_INTERVAL_DEFAULT), E_FAIL);

    made.presenter->answer = D3D_OK;
    // One rectangle instead of the whole frame, because lastChanged starts as whole and would hide
    // a region lost on the way.
    FrameRegion changed = FrameRegion::None();
    changed.Add(FrameRectangle{0, 0, 1, 1});
    EXPECT_EQ(presenter->PresentFrame(FrameView{&pixel, 1, 1, 1, changed}, D3DPRESENT_INTERVAL_IMMEDIATE), D3D_OK);
    EXPECT_EQ(made.presenter->frames, 2);
    EXPECT_FALSE(made.presenter->lastChanged.IsWhole());
    EXPECT_EQ(made.presenter->lastChanged.Count(), 1);
}

TEST_F(WindowRegistryTest, ADestroyedWindowClosesOnceAndItsPresenterStaysButFailsAsLost) {
    const Made made = Add();
    // Fetched while the window is live, as a device would have it; after Destroy the registry
    // gives null for this handle.
    IPresenter* presenter = registry.PresenterFor(made.handle);
    ASSERT_TRUE(registry.Destroy(made.handle));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(registry.FindLive(made.handle), nullptr);
    EXPECT_EQ(registry.PresenterFor(made.handle), nullptr);
    // The window is still the one its handle names, for a desktop that reports on it.
    EXPECT_EQ(registry.Find(made.handle), made.handle);

    // The words of an earlier failure do not stay with the lost present.
    (void)cause.Fail(E_FAIL, "an earlier failure");
    const std::uint32_t pixel = 0;
    EXPECT_EQ(presenter->PresentFrame(FrameView{&pixel, 1, 1, 1}, D3DPRESENT_INTERVAL_DEFAULT), D3DERR_DEVICELOST);
    std::string words;
    ASSERT_EQ(cause.Get(&words), D3D_OK);
    EXPECT_EQ(words, "");
    // The lost present is answered before it reaches the desktop's presenter, so its count stays
    // at 0.
    EXPECT_EQ(made.presenter->frames, 0);

    EXPECT_FALSE(registry.Destroy(made.handle));
    EXPECT_EQ(closes, 1);
}

TEST_F(WindowRegistryTest, NoHandleIsGivenTwiceThoughItsWindowWasDestroyed) {
    std::set<HWND> given;
    // A handle is the window's address. Were a destroyed window freed, the next one could be
    // allocated at the same place and get the same handle, so making and destroying in turn is the
    // order most likely to show a repeat.
    for (int window = 0; window < 64; ++window) {
        const Made made = Add();
        EXPECT_TRUE(given.insert(made.handle).second) << "window " << window << " got a handle given before";
        ASSERT_TRUE(registry.Destroy(made.handle));
    }
    const Made last = Add();
    EXPECT_EQ(given.count(last.handle), 0u);
    for (const HWND destroyed : given) EXPECT_EQ(registry.FindLive(destroyed), nullptr);
}

TEST_F(WindowRegistryTest, TheFirstLiveWindowIsTheOldestNotDestroyed) {
    EXPECT_EQ(registry.FirstLive(), nullptr);
    const Made first = Add();
    const Made second = Add();
    const Made third = Add();
    EXPECT_EQ(registry.FirstLive(), first.handle);
    ASSERT_TRUE(registry.Destroy(first.handle));
    EXPECT_EQ(registry.FirstLive(), second.handle);
    const auto isThird = [&third](const CountedWindow& window) { return &window == third.handle; };
    EXPECT_EQ(registry.FirstLive(isThird), third.handle);
    ASSERT_TRUE(registry.Destroy(third.handle));
    // The second window is still live, but the condition turns it down, so the answer is null and
    // not the nearest live window.
    EXPECT_EQ(registry.FirstLive(isThird), nullptr);
}

TEST_F(WindowRegistryTest, EveryPresenterIsVisitedDestroyedWindowsOnesToo) {
    const Made first = Add();
    const Made second = Add();
    ASSERT_TRUE(registry.Destroy(first.handle));
    std::vector<const CountingPresenter*> visited;
    registry.ForEachPresenter([&visited](const CountingPresenter& presenter) { visited.push_back(&presenter); });
    // The order counts too: presenters are visited in the order their windows were added, and they
    // are the desktop's own, not the ones handed to devices.
    EXPECT_EQ(visited, (std::vector<const CountingPresenter*>{first.presenter, second.presenter}));
}

TEST_F(WindowRegistryTest, TheRegistrysEndClosesEachLiveWindowOnce) {
    // Outside the inner scope, so that it can be read after the registry is gone.
    int ownCloses = 0;
    {
        Registry ending(cause);
        for (int window = 0; window < 3; ++window) {
            ASSERT_EQ(ending.Reserve(), D3D_OK);
            ASSERT_NE(ending.Add(std::make_unique<CountedWindow>(ownCloses), std::make_unique<CountingPresenter>()),
                      nullptr);
        }
        // Of three windows this closes one, CloseAll closes the other two for a total of 3, and
        // the window added afterwards is closed by the destructor, which makes 4. A window closed
        // twice would push the count higher.
        ASSERT_TRUE(ending.Destroy(ending.FirstLive()));
        EXPECT_EQ(ownCloses, 1);
        ending.CloseAll();
        EXPECT_EQ(ownCloses, 3);
        ASSERT_EQ(ending.Reserve(), D3D_OK);
        ASSERT_NE(ending.Add(std::make_unique<CountedWindow>(ownCloses), std::make_unique<CountingPresenter>()),
                  nullptr);
    }
    EXPECT_EQ(ownCloses, 4);
}

TEST_F(WindowRegistryTest, WithoutRoomOrWithoutAPresenterNothingIsTaken) {
    auto window = std::make_unique<CountedWindow>(closes);
    auto presenter = std::make_unique<CountingPresenter>();
    // std::move only offers the pointers; a refused Add leaves them with the caller, so the same
    // two objects are used again below.
    EXPECT_EQ(registry.Add(std::move(window), std::move(presenter)), nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_NE(presenter, nullptr);

    // Room made twice is room for one window.
    ASSERT_EQ(registry.Reserve(), D3D_OK);
    ASSERT_EQ(registry.Reserve(), D3D_OK);
    // Refusing a missing presenter does not use up the room either: the next Add succeeds without
    // another Reserve.
    EXPECT_EQ(registry.Add(std::move(window), nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_NE(registry.Add(std::move(window), std::move(presenter)), nullptr);
    EXPECT_EQ(registry.Add(std::make_unique<CountedWindow>(closes), std::make_unique<CountingPresenter>()), nullptr);
    // The refused temporary window was destroyed without Close, since it never became a window of
    // the registry.
    EXPECT_EQ(closes, 0);
}

}  // namespace
