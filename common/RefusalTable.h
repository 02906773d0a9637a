// One table of words for the refusals of a platform part, one row per value of its
// refusal enum: checked at compile time to leave no refusal without words, and read with
// the limits that words state filled in from the constants the checks compare with, so
// that the words and the check never disagree about the number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <typename Refusal>
struct RefusalWords {
    Refusal refusal;
    // Each "{}" stands for the limit.
    const char* words;
    std::uint64_t limit = 0;
};

// The words with each "{}" in them replaced by the limit in decimal:
// WordsWithLimit("a texture wider or taller than {} texels", 4096).
inline std::string WordsWithLimit(std::string_view words, std::uint64_t limit) {
    const std::string number = std::to_string(limit);
    std::string filled;
    filled.reserve(words.size() + number.size());
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t mark = words.find("{}", at);
        filled.append(words.substr(at, mark - at));
        if (mark == std::string_view::npos) break;
        filled += number;
        at = mark + 2;
    }
    return filled;
}

// Whether every value after `after` (the value for no refusal, or the last one whose
// words come from elsewhere) up to `last` has a row, for a static_assert beside the table.
template <typename Refusal, std::size_t Rows>
constexpr bool TableCoversAfter(const RefusalWords<Refusal> (&table)[Rows], Refusal after, Refusal last) {
    for (auto value = static_cast<int>(after) + 1; value <= static_cast<int>(last); ++value) {
        bool found = false;
        for (const RefusalWords<Refusal>& row : table) found = found || static_cast<int>(row.refusal) == value;
        if (!found) return false;
    }
    return true;
}

// The words of the refusal's row, its limit filled in; the empty string without a row.
template <typename Refusal, std::size_t Rows>
std::string WordsFromTable(const RefusalWords<Refusal> (&table)[Rows], Refusal refusal) {
    for (const RefusalWords<Refusal>& row : table) {
        if (row.refusal == refusal) return WordsWithLimit(row.words, row.limit);
    }
    return std::string();
}
