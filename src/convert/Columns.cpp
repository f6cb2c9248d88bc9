/*
 * Finds the places of a reader's columns by their names in a header, ignoring blanks, letter case
 * and a leading byte-order mark. A Columns starts from a layout's fixed places, and Map replaces
 * them only when every required name is found, so a failed Map leaves the earlier places in use.
 */
#include "convert/Columns.h"

#include <algorithm>
#include <cctype>

#include "base/Text.h"

namespace ledrovo {
namespace {

// The mark is dropped only at the start of a field, which in a split header is the first field;
// blanks are trimmed after it.
std::string_view Name(std::string_view field) {
    if (field.substr(0, 3) == "\xEF\xBB\xBF") field.remove_prefix(3);
    return TrimView(field);
}

}  // namespace

std::string LayoutChanged(std::string_view column) {
    return "layout changed: no column " + std::string(column);
}

bool SameColumnName(std::string_view a, std::string_view b) {
    return EqualNoCase(Name(a), Name(b));
}

Columns::Columns(std::span<const size_t> places) : m_at(places.begin(), places.end()) {
    // Needed is one past the largest place: places {0, 2, 28} give 29.
    for (const size_t at : m_at) m_needed = std::max(m_needed, at + 1);
}

Result<> Columns::Map(const std::vector<std::string_view>& header, std::span<const std::string_view> names) {
    std::vector<size_t> all(names.size());
    for (size_t c = 0; c < all.size(); ++c) all[c] = c;
    return Map(header, names, all);
}

Result<> Columns::Map(const std::vector<std::string_view>& header, std::span<const std::string_view> names,
                      std::span<const size_t> required) {
    // A column the header lacks keeps its earlier place, or 0 when names is longer than the
    // places; a name found twice takes its first field.
    std::vector<size_t> at = m_at;
    at.resize(names.size());
    std::vector<bool> found(names.size());
    for (size_t c = 0; c < names.size(); ++c) {
        const auto it = std::find_if(header.begin(), header.end(),
                                     [&](std::string_view field) { return SameColumnName(field, names[c]); });
        if (it == header.end()) continue;
        at[c] = static_cast<size_t>(it - header.begin());
        found[c] = true;
    }
    size_t needed = 0;
    for (const size_t c : required) {
        if (!found[c]) return Fail(LayoutChanged(names[c]));
        needed = std::max(needed, at[c] + 1);
    }
    m_at = std::move(at);
    m_needed = needed;
    return Ok();
}

bool NamesAny(const std::vector<std::string_view>& header, std::span<const std::string_view> names) {
    for (const std::string_view field : header)
        for (const std::string_view name : names)
            if (SameColumnName(field, name)) return true;
    return false;
}

}  // namespace ledrovo
