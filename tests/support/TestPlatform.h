// One test's whole platform of doubles, sharing one call log, and a way to run code
// that ends the process and read the status it ended with.
#pragma once

#include <optional>
#include <utility>

#include "tests/support/DesktopDouble.h"
#include "tests/support/Direct3DDoubles.h"

struct TestPlatform {
    DoubleState state;
    DesktopDouble desktop{state.log};
    DirectXFactoryDouble directX{state};

    CallLog& log() { return state.log; }
};

// Runs `run`; the status it ended the process with, or none if it returned.
template <typename Run>
std::optional<int> EndStatusOf(Run&& run) {
    try {
        std::forward<Run>(run)();
    } catch (const ProcessEnded& ended) {
        return ended.status;
    }
    return std::nullopt;
}
