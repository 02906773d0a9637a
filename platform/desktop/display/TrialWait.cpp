// The words of a trial connection's wait that ended without the server's answer.
#include "platform/desktop/display/TrialWait.h"

#include <cerrno>
#include <cstring>

#include "platform/desktop/display/WindowSystemWatch.h"
#include "platform/process/EndSignals.h"

// Maps the outcome of a wait to a reason, or to none when the answer came; an end signal yields no
// words, as the process ends here.
Unreachable UnansweredWait(DescriptorWaitOutcome outcome) {
    switch (outcome) {
        case DescriptorWaitOutcome::EndSignal:
            EndProcessBySignal(ReceivedEndSignal());
        case DescriptorWaitOutcome::TimedOut:
            return "the server did not answer within " + std::to_string(WindowSystemAnswerLimit.count()) + " s";
        case DescriptorWaitOutcome::Failed:
            // Reads errno late, so nothing may change it between the failed wait and this call.
            return std::string(std::strerror(errno));
        case DescriptorWaitOutcome::Ready:
            break;
    }
    return std::nullopt;
}
