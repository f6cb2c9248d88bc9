/*
 * Parses and formats numbers with std::from_chars and std::to_chars, which ignore the locale. The
 * parsers accept only the exact forms their declarations describe and return none for anything
 * else, never a partial value.
 */
#include "base/Numbers.h"

#include <charconv>
#include <cmath>

namespace ledrovo {
namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    std::string_view body = text;
    const bool plus = !body.empty() && body.front() == '+';
    if (plus || (!body.empty() && body.front() == '-')) body.remove_prefix(1);
    // A digit or a point must follow the sign: that keeps out "nan", "inf" and a second sign.
    if (body.empty() || !(IsDigit(body.front()) || body.front() == '.')) return std::nullopt;
    if (plus) text.remove_prefix(1);  // from_chars takes a '-' but not a '+'
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // Trailing characters such as "1.5x" give none, and so do values beyond a double, which
    // from_chars reports as out of range.
    if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> ParseDigits(std::string_view text) {
    // Nine digits at most keep the value below 1,000,000,000, inside a 32-bit int, so the loop
    // cannot overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string FormatFixed(double value, int decimals) {
    // The longest double has 309 digits before the point.
    std::string text(330 + static_cast<size_t>(decimals < 0 ? 0 : decimals), '\0');
    const auto [end, ec] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    // A failed conversion leaves an empty string.
    text.resize(ec == std::errc() ? static_cast<size_t>(end - text.data()) : 0);
    return text;
}

std::string FormatInt(long long value, int width) {
    // 24 characters hold the 20 of the smallest long long.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, end);
    const size_t digits = text.size() - (value < 0 ? 1 : 0);
    // Zeros go after a minus sign: -7 with width 2 has one digit, so one zero is inserted at
    // position 1, giving "-07".
    if (width > 0 && digits < static_cast<size_t>(width)) text.insert(value < 0 ? 1 : 0, width - digits, '0');
    return text;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no '+' or blanks, and a value outside int64 fails with an error code.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace ledrovo
