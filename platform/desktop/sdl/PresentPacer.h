// Keeps presents one display refresh apart. Some renderers say they wait for the
// refresh and do not (SDL's software renderer on X11, the off-screen driver): the
// intervals between presents show whether the renderer waits, and once they show that it
// does not, each present is followed by a sleep to the next refresh.
#pragma once

#include <chrono>

class PresentPacer {
public:
    using Clock = std::chrono::steady_clock;

    // This many intervals in a row, each clearly shorter than a refresh, show that the
    // renderer does not wait.
    static constexpr int ShortIntervalsShowingNoWait = 3;

    // refreshRate is the display's, in frames a second; 0 or less when it does not say,
    // and 60 is assumed.
    explicit PresentPacer(int refreshRate);

    // Forgets what was measured (a new renderer, or presents that did not wait came
    // between): the next presents are measured again.
    void Restart();

    // Called when a present that should wait for the refresh has returned at `now`:
    // how long to sleep before the next frame is drawn. Zero while the intervals may
    // still show a wait.
    Clock::duration DelayAfterPresent(Clock::time_point now);

    // True once the intervals have shown that the renderer does not wait.
    bool Sleeps() const { return sleeps_; }
    Clock::duration Period() const { return period_; }

private:
    Clock::duration period_;
    bool sleeps_ = false;
    bool havePrevious_ = false;
    int shortIntervals_ = 0;
    Clock::time_point previous_{};
    Clock::time_point next_{};
};
