#pragma once
// The forms of the exchange's texts, written in the usual notation of patterns and matched by a
// scanner of our own. A library matcher that backtracks by recursion goes one call deeper for every
// character it repeats over: a subject of 30,000 digits overflowed the stack. This one walks the
// text with ordered lists of the positions still possible, so no call goes deeper for a longer text,
// and keeps the match a backtracking matcher would find first (leftmost, then by the pattern's
// order of preference).
//
// The notation: literal characters, \d \w \s, [...] and [^...] (with \d \w \s inside), . , \b,
// (...) to capture and (?:...) to group, |, and after a character or class ? * + {m,n}, each lazy
// with a ? after it; after a group, ? alone.
#include <bitset>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledrovo {

class TextForm {
public:
    // pattern is the program's own: one outside the notation is a fault of the program (it asserts).
    explicit TextForm(std::string_view pattern);

    struct Match {
        std::size_t begin = 0, end = 0;
        std::vector<std::string_view> groups;  // each captured text; empty when its group took no part
    };

    // The first match that begins at from or later.
    std::optional<Match> Search(std::string_view text, std::size_t from = 0) const;
    bool FoundIn(std::string_view text) const { return Search(text).has_value(); }

    // Every match, one after the other, each beginning where the one before ended.
    std::vector<Match> All(std::string_view text) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;  // the pattern read, shared by copies
    int m_groups = 0;
    std::bitset<256> m_first;  // the characters a match begins with, unless m_anyFirst
    bool m_anyFirst = true;
};

}  // namespace ledrovo
