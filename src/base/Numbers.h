#pragma once
// Numbers as text, read and written the same whatever locale the process runs under (a window
// toolkit sets the C locale from the environment, and "%.2f" then may write "1234,56").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledrovo {

// A finite decimal number as the exchange files and the import files write it: an optional sign,
// digits with an optional fraction (".27", "-.32", "36", "2592129.15") and an optional exponent.
// Nothing else counts: no blanks, no "nan" or "inf", no hexadecimal, nothing beyond the range of a
// double.
std::optional<double> ParseDecimal(std::string_view text);

// A whole decimal number: digits with an optional leading '-'; nothing else.
std::optional<std::int64_t> ParseInt(std::string_view text);

// One to nine decimal digits and nothing else (no sign, no blanks).
std::optional<int> ParseDigits(std::string_view text);

// value with exactly decimals digits after the point ("25.92"), rounded to the nearest.
std::string FormatFixed(double value, int decimals);

// value in decimal with at least width digits, zeros in front ("07"; "-07" for -7).
std::string FormatInt(long long value, int width = 0);

}  // namespace ledrovo
