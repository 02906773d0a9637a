// The device tests' entry: takes --kernels=NAME and --no-fast-paths before handing the
// rest to GoogleTest.
#include "tests/platform/softgpu/KernelSetChoice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Holds the run's two choices, which main fills in before any test starts and the tests read
// through the two functions. GoogleTest removes its own flags first, and main then looks through
// what is left.
KernelSetId chosen = KernelSetId::Fastest;
bool fastPaths = true;

}  // namespace

KernelSetId ChosenKernelSet() {
    return chosen;
}

bool FastPathsChosen() {
    return fastPaths;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    constexpr const char* flag = "--kernels=";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-fast-paths") == 0) {
            fastPaths = false;
            continue;
        }
        // Other arguments are passed over silently. If the flag is given twice the last name wins,
        // while an unknown name ends the run with 2 before any test.
        if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
        const char* name = argv[i] + std::strlen(flag);
        bool known = false;
        for (KernelSetId id : EveryKernelSet) {
            if (std::strcmp(KernelSetName(id), name) == 0) {
                chosen = id;
                known = true;
            }
        }
        if (!known) {
            std::fprintf(stderr, "--kernels takes portable, vector128 or vector256, not %s\n", name);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
