// The pacing of presents: a measurement of the renderer's own wait, then sleeps where it
// has none.
#include "platform/desktop/PresentPacer.h"

namespace {

constexpr int AssumedRefreshRate = 60;

}  // namespace

PresentPacer::PresentPacer(int refreshRate)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
              (refreshRate > 0 ? refreshRate : AssumedRefreshRate)) {}

void PresentPacer::Restart() {
    measuring_ = true;
    sleeps_ = false;
    havePrevious_ = false;
    intervals_ = 0;
    waitedIntervals_ = 0;
}

PresentPacer::Clock::duration PresentPacer::DelayAfterPresent(Clock::time_point now) {
    if (measuring_) {
        if (havePrevious_) {
            // A renderer that waits for the refresh cannot return twice within much less
            // than a period; half a period leaves room for a display a little faster
            // than it says and for a late frame followed by a prompt one.
            if (now - previous_ >= period_ / 2) ++waitedIntervals_;
            ++intervals_;
        }
        previous_ = now;
        havePrevious_ = true;
        if (intervals_ < MeasuredIntervals) return Clock::duration::zero();
        measuring_ = false;
        // Most intervals must show the wait: one slow frame proves nothing.
        sleeps_ = waitedIntervals_ * 2 <= MeasuredIntervals;
        next_ = now;
    }
    if (!sleeps_) return Clock::duration::zero();
    next_ += period_;
    // A present that came later than its refresh starts the count again rather than
    // rushing the frames that follow.
    if (next_ <= now) {
        next_ = now;
        return Clock::duration::zero();
    }
    return next_ - now;
}
