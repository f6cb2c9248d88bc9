#pragma once
// Text helpers of the whole program: ASCII letter case, blanks, splitting and replacing.
#include <string>
#include <string_view>
#include <vector>

namespace ledrovo {

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// Leading and trailing blanks removed.
std::string_view TrimView(std::string_view text);
inline std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

// Splits at every sep: "a,,b" gives three fields; the empty text gives one empty field. The views
// point into text; fields is reused, so a caller that splits every line allocates once.
void SplitView(std::string_view text, char sep, std::vector<std::string_view>& fields);
std::vector<std::string> Split(std::string_view text, char sep);
// The fields of a CSV line, trimmed: a field in double quotes may hold commas, and its quotes go.
std::vector<std::string> QuotedFields(std::string_view line);

// Every occurrence of from replaced by to, left to right.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace ledrovo
