// The check every table of refusal words passes: the value for no refusal has none, and
// every other value up to the last has words of its own, each limit filled in.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

// words(refusal) gives a refusal's words, as the platform part's own function does.
template <typename Refusal, typename WordsOf>
void ExpectEveryRefusalHasWordsOfItsOwn(WordsOf words, Refusal none, Refusal last) {
    EXPECT_EQ(words(none), "");
    std::set<std::string> seen;
    for (int value = static_cast<int>(none) + 1; value <= static_cast<int>(last); ++value) {
        const std::string said = words(static_cast<Refusal>(value));
        EXPECT_FALSE(said.empty()) << "refusal " << value;
        EXPECT_EQ(said.find("{}"), std::string::npos) << said;
        EXPECT_TRUE(seen.insert(said).second) << "refusal " << value << " shares its words: " << said;
    }
}
