// The end of the process at once still checks for leaks in a sanitizer build: memory
// that nothing refers to any more is reported, and the end's status says so.
#include <gtest/gtest.h>

#include "platform/process/StandardStreams.h"

namespace {

// Kept where the leak check cannot see it once it is cleared.
int* volatile lostBlock = nullptr;

[[gnu::noinline]] void LoseABlock() {
    lostBlock = new int[256];
    lostBlock = nullptr;
}

TEST(LeakCheckDeathTest, AnEndAtOnceReportsMemoryNothingRefersTo) {
#if !defined(QUILLMERE_LEAK_CHECK)
    GTEST_SKIP() << "only a sanitizer build checks for leaks";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoseABlock();
            FlushAndEndProcess(0);
        },
        [](int status) { return !testing::ExitedWithCode(0)(status); }, "LeakSanitizer: detected memory leaks");
}

TEST(LeakCheckDeathTest, AnEndWithoutLeaksKeepsItsStatus) {
    EXPECT_EXIT(FlushAndEndProcess(4), testing::ExitedWithCode(4), "");
}

}  // namespace
