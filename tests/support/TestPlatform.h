// One test's whole platform of doubles, sharing one call log, and a way to run code
// that ends the process and read the status it ended with.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DesktopDouble.h"
#include "tests/support/Direct3DDoubles.h"

struct TestPlatform {
    DoubleState state;
    DesktopDouble desktop{state.log};
    DirectXFactoryDouble directX{state};

    CallLog& log() { return state.log; }

    // Puts heightmap.bmp and texturemap.bmp, both mid-grey, in the program folder.
    void ProvideImages() {
        for (const char* file : {"heightmap.bmp", "texturemap.bmp"}) {
            state.images[desktop.programFolder + PathSeparator + file] = std::vector<std::uint8_t>(ImageBytes, 0x80);
        }
    }
};

// Runs `run`; the status it ended the process with, or none if it returned. A frame
// loop that ran away fails the case with a message that says so.
template <typename Run>
std::optional<int> EndStatusOf(Run&& run) {
    try {
        std::forward<Run>(run)();
    } catch (const ProcessEnded& ended) {
        return ended.status;
    } catch (const LoopRanAway& runaway) {
        throw std::runtime_error("the frame loop was still running at pump " + std::to_string(runaway.pumps));
    }
    return std::nullopt;
}
