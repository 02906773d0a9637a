// Keeps presents one display refresh apart. Some renderers say they wait for the
// refresh and do not (SDL's software renderer on X11, the off-screen driver): the
// intervals between the first presents show whether the renderer waits, and where it
// does not, each present is followed by a sleep to the next refresh.
#pragma once

#include <chrono>

class PresentPacer {
public:
    using Clock = std::chrono::steady_clock;

    // The intervals measured before the choice is made.
    static constexpr int MeasuredIntervals = 4;

    // refreshRate is the display's, in frames a second; 0 or less when it does not say,
    // and 60 is assumed.
    explicit PresentPacer(int refreshRate);

    // Forgets what was measured (a new renderer, or presents that did not wait came
    // between): the next presents are measured again.
    void Restart();

    // Called when a present that should wait for the refresh has returned at `now`:
    // how long to sleep before the next frame is drawn. Zero while measuring and where
    // the renderer waits itself.
    Clock::duration DelayAfterPresent(Clock::time_point now);

    // True once the measurement has shown that the renderer does not wait.
    bool Sleeps() const { return sleeps_; }
    Clock::duration Period() const { return period_; }

private:
    Clock::duration period_;
    bool measuring_ = true;
    bool sleeps_ = false;
    bool havePrevious_ = false;
    int intervals_ = 0;
    int waitedIntervals_ = 0;
    Clock::time_point previous_{};
    Clock::time_point next_{};
};
