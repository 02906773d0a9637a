// The words of the desktops' own refusals: every refusal has its own, and those that
// state a limit state the one the checks use.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/DesktopRefusal.h"
#include "platform/desktop/FrameFit.h"
#include "tests/support/RefusalWordsCheck.h"

namespace {

TEST(DesktopRefusalTest, EveryRefusalHasWordsOfItsOwn) {
    ExpectEveryRefusalHasWordsOfItsOwn(DesktopRefusalWords, DesktopRefusal::None, LastDesktopRefusal);
}

TEST(DesktopRefusalTest, LimitsAreTheOnesTheChecksUse) {
    const std::string largest = std::to_string(LargestFrameSide);
    EXPECT_EQ(DesktopRefusalWords(DesktopRefusal::WindowTooLarge),
              "a window wider or taller than " + largest + " pixels");
    EXPECT_NE(DesktopRefusalWords(DesktopRefusal::MalformedFrame).find(largest + " pixels"), std::string::npos);
}

}  // namespace
