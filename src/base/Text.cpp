/*
 * ASCII-only text helpers. Case mapping changes only a-z and A-Z and passes every other byte,
 * UTF-8 included, through unchanged. SplitView returns views into the caller's text, and Split
 * copies them into owned strings.
 */
#include "base/Text.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ledrovo {
namespace {
char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = UpperChar(c);
    return s;
}

std::string Lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = LowerChar(c);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

std::string_view TrimView(std::string_view text) {
    // Only the space character counts as a blank; an empty text, or one of spaces alone, gives an
    // empty view.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

void SplitView(std::string_view text, char sep, std::vector<std::string_view>& fields) {
    // Sixteen bytes compared at once where the processor can: a row of a day file is mostly short
    // fields, so a library search per field costs more than it saves, and a byte at a time as much.
    fields.clear();
    const char* start = text.data();
    const char* p = start;
    const char* const end = start + text.size();
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(sep);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Each 16-byte block gives a mask with one bit per byte equal to sep. The lowest set bit
        // is the next separator, and found &= found - 1 clears it, so the fields come out left to
        // right: mask 0b1001 ends fields at offsets 0 and 3 of the block.
        for (auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))); found != 0;
             found &= found - 1) {
            const char* at = p + std::countr_zero(found);
            fields.emplace_back(start, static_cast<size_t>(at - start));
            start = at + 1;
        }
    }
#endif
    // The tail shorter than 16 bytes, or the whole text without SSE2, is scanned one byte at a
    // time, carrying on from start.
    for (; p != end; ++p) {
        if (*p == sep) {
            fields.emplace_back(start, static_cast<size_t>(p - start));
            start = p + 1;
        }
    }
    // The last field runs from the last separator to the end, so a text that ends in sep gets a
    // trailing empty field.
    fields.emplace_back(start, static_cast<size_t>(end - start));
}

std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string_view> views;
    SplitView(text, sep, views);
    return {views.begin(), views.end()};
}

std::vector<std::string> QuotedFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        // A quote only toggles the state and is never kept, so "a""b" reads as ab and a quoted
        // comma stays inside its field.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Trimming comes after the whole line is split, so blanks inside quotes at a field's edges are
    // removed as well.
    for (auto& f : fields) f = Trim(f);
    return fields;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
    // The search resumes after each match, so matches never overlap and the inserted text is never
    // searched: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(text.substr(start, at - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace ledrovo
