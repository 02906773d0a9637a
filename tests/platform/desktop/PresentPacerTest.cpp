// The pacing of presents: the intervals show whether the renderer waits for the refresh
// itself; once they show it does not, each present is followed by a sleep to the next.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/desktop/sdl/PresentPacer.h"

namespace {

using Clock = PresentPacer::Clock;
using std::chrono::milliseconds;

// Presents that return at the given steps from a start, each after the delay the pacer
// asked for after the one before: the delays asked for, in order.
std::vector<Clock::duration> Delays(PresentPacer& pacer, Clock::duration renderTime, int presents) {
    std::vector<Clock::duration> delays;
    Clock::time_point now{};
    for (int present = 0; present < presents; ++present) {
        now += renderTime;
        const Clock::duration delay = pacer.DelayAfterPresent(now);
        delays.push_back(delay);
        now += delay;
    }
    return delays;
}

TEST(PresentPacerTest, ARendererThatDoesNotWaitIsPacedToTheRefreshAfterTheFirstPresents) {
    PresentPacer pacer(60);
    // Presents that return after a millisecond: no wait in them.
    const std::vector<Clock::duration> delays = Delays(pacer, milliseconds(1), 12);
    // The first present has no interval before it; the next ones are measured.
    for (int present = 0; present < PresentPacer::ShortIntervalsShowingNoWait; ++present) {
        EXPECT_EQ(delays[present], Clock::duration::zero()) << "present " << present;
    }
    EXPECT_TRUE(pacer.Sleeps());
    // From then on each frame, drawing and sleep together, takes one refresh.
    for (int present = PresentPacer::ShortIntervalsShowingNoWait + 1; present < 12; ++present) {
        EXPECT_EQ(delays[present] + milliseconds(1), pacer.Period()) << "present " << present;
    }
}

TEST(PresentPacerTest, ARendererThatWaitsIsNeverSlept) {
    PresentPacer pacer(60);
    // Presents a refresh apart, with prompt ones among them where a late frame caught up.
    const Clock::duration steps[] = {milliseconds(16), milliseconds(17), milliseconds(2),  milliseconds(17),
                                     milliseconds(3),  milliseconds(2),  milliseconds(17), milliseconds(16)};
    Clock::time_point now{};
    for (const Clock::duration step : steps) {
        now += step;
        EXPECT_EQ(pacer.DelayAfterPresent(now), Clock::duration::zero());
    }
    EXPECT_FALSE(pacer.Sleeps());
}

TEST(PresentPacerTest, AnUnknownRefreshRateIsTakenAsSixtyAndTheDisplaysOwnIsUsed) {
    EXPECT_EQ(PresentPacer(0).Period(), PresentPacer(60).Period());
    EXPECT_EQ(PresentPacer(-1).Period(), PresentPacer(60).Period());
    EXPECT_EQ(PresentPacer(120).Period() * 2, PresentPacer(60).Period());
}

// Slow first frames (the window still being mapped, a busy machine) look like waits; the
// short intervals that follow still show that the renderer does not wait.
TEST(PresentPacerTest, SlowFirstFramesDoNotHideThatTheRendererDoesNotWait) {
    PresentPacer pacer(60);
    Clock::time_point now{};
    for (int present = 0; present < 6; ++present) {
        now += milliseconds(40);
        EXPECT_EQ(pacer.DelayAfterPresent(now), Clock::duration::zero());
    }
    EXPECT_FALSE(pacer.Sleeps());
    Delays(pacer, milliseconds(1), PresentPacer::ShortIntervalsShowingNoWait + 1);
    EXPECT_TRUE(pacer.Sleeps());
}

TEST(PresentPacerTest, ALateFrameStartsTheCountAgainInsteadOfRushingTheNextOnes) {
    PresentPacer pacer(50);
    Delays(pacer, milliseconds(1), PresentPacer::ShortIntervalsShowingNoWait + 1);
    ASSERT_TRUE(pacer.Sleeps());
    Clock::time_point now = Clock::time_point{} + milliseconds(1000);
    // Far later than its refresh: no sleep, and the next present is a whole period on.
    EXPECT_EQ(pacer.DelayAfterPresent(now), Clock::duration::zero());
    EXPECT_EQ(pacer.DelayAfterPresent(now + milliseconds(5)), milliseconds(15));
}

TEST(PresentPacerTest, RestartMeasuresAgain) {
    PresentPacer pacer(60);
    Delays(pacer, milliseconds(1), 8);
    ASSERT_TRUE(pacer.Sleeps());
    pacer.Restart();
    EXPECT_FALSE(pacer.Sleeps());
    // Measured again: a refresh apart now, so the renderer is taken to wait.
    const std::vector<Clock::duration> delays = Delays(pacer, milliseconds(17), 8);
    for (const Clock::duration delay : delays) EXPECT_EQ(delay, Clock::duration::zero());
    EXPECT_FALSE(pacer.Sleeps());
}

}  // namespace
