// The pacing of presents: the intervals tell whether the renderer waits; where it does
// not, sleeps keep the presents a refresh apart.
#include "platform/desktop/sdl/PresentPacer.h"

namespace {

constexpr int AssumedRefreshRate = 60;

}  // namespace

PresentPacer::PresentPacer(int refreshRate)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
              (refreshRate > 0 ? refreshRate : AssumedRefreshRate)) {}

void PresentPacer::Restart() {
    sleeps_ = false;
    havePrevious_ = false;
    shortIntervals_ = 0;
}

PresentPacer::Clock::duration PresentPacer::DelayAfterPresent(Clock::time_point now) {
    if (!sleeps_) {
        // A renderer that waits returns a refresh or more after its last present; one
        // that is three quarters of a refresh or less after it did not wait. A slow
        // frame proves nothing either way, so only a run of short intervals decides,
        // and until then the presents are measured, not slept.
        if (havePrevious_) {
            shortIntervals_ = now - previous_ <= period_ * 3 / 4 ? shortIntervals_ + 1 : 0;
        }
        previous_ = now;
        havePrevious_ = true;
        if (shortIntervals_ < ShortIntervalsShowingNoWait) return Clock::duration::zero();
        sleeps_ = true;
        next_ = now;
    }
    next_ += period_;
    // A present that came later than its refresh starts the count again rather than
    // rushing the frames that follow.
    if (next_ <= now) {
        next_ = now;
        return Clock::duration::zero();
    }
    return next_ - now;
}
