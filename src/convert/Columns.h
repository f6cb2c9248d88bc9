#pragma once
// Columns found by the names of a file's header, once per file, so that a column the exchange adds
// or moves changes nothing; a header that lacks a column the reader needs is refused with its name.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace ledrovo {

// "layout changed: no column NAME": why a file whose header lacks a column is not read.
std::string LayoutChanged(std::string_view column);

// Whether two header names are one: blanks around them and letter case do not count.
bool SameColumnName(std::string_view a, std::string_view b);

// The places of the columns a reader needs, by its own numbering (0, 1, ...).
class Columns {
public:
    // The places a file without a header line has: its layout's own.
    explicit Columns(std::span<const size_t> places);

    // The places named by header's fields (a byte-order mark before the first ignored). Fails with
    // LayoutChanged for the first of names the header lacks; the places stay as they were then.
    Result<> Map(const std::vector<std::string_view>& header, std::span<const std::string_view> names);
    // The same where only the columns numbered in required must be there; another column the header
    // lacks keeps its place, and is not read.
    Result<> Map(const std::vector<std::string_view>& header, std::span<const std::string_view> names,
                 std::span<const size_t> required);

    size_t operator[](size_t column) const { return m_at[column]; }
    // The fields a row needs: one past the last place.
    size_t Needed() const { return m_needed; }

    bool operator==(const Columns&) const = default;

private:
    std::vector<size_t> m_at;
    size_t m_needed = 0;
};

// Whether header names at least one of names.
bool NamesAny(const std::vector<std::string_view>& header, std::span<const std::string_view> names);

}  // namespace ledrovo
