// Words that state a limit, written from the limit's own constant, so that a refusal's
// words and the check that refuses never disagree about the number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
