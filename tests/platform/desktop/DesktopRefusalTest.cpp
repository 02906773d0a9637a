// The words of the desktops' own refusals: every refusal has its own, and those that
// state a limit state the one the checks use.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/desktop/DesktopRefusal.h"
#include "platform/desktop/FrameFit.h"

namespace {

TEST(DesktopRefusalTest, EveryRefusalHasWordsOfItsOwn) {
    EXPECT_EQ(DesktopRefusalWords(DesktopRefusal::None), "");
    std::set<std::string> seen;
    for (int value = static_cast<int>(DesktopRefusal::None) + 1; value <= static_cast<int>(LastDesktopRefusal);
         ++value) {
        const std::string words = DesktopRefusalWords(static_cast<DesktopRefusal>(value));
        EXPECT_FALSE(words.empty()) << "refusal " << value;
        EXPECT_EQ(words.find("{}"), std::string::npos) << words;
        EXPECT_TRUE(seen.insert(words).second) << "refusal " << value << " shares its words: " << words;
    }
}

TEST(DesktopRefusalTest, LimitsAreTheOnesTheChecksUse) {
    const std::string largest = std::to_string(LargestFrameSide);
    EXPECT_EQ(DesktopRefusalWords(DesktopRefusal::WindowTooLarge),
              "a window wider or taller than " + largest + " pixels");
    EXPECT_NE(DesktopRefusalWords(DesktopRefusal::MalformedFrame).find(largest + " pixels"), std::string::npos);
}

}  // namespace
