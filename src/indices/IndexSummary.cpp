#include "indices/IndexSummary.h"

#include <array>
#include <optional>
#include <string_view>

#include "base/Numbers.h"
#include "base/Text.h"
#include "indices/ReadDate.h"

namespace ledrovo {
namespace {

// The Sensex row's names, newest first.
const std::vector<std::string> kSensexNames = {"S&P BSE SENSEX", "BSE SENSEX", "SENSEX"};

// The columns read, each by the header spellings seen for it; compared in capitals without blanks
// and underscores, so "Open Price", "OPEN_PRICE" and "OpenPrice" are one spelling.
enum Column { kName, kOpen, kHigh, kLow, kClose, kDate, kColumnCount };
struct ColumnNames {
    const char* shown;  // the name a refusal gives
    std::vector<std::string_view> spellings;
};
const std::array<ColumnNames, kColumnCount> kColumns = {{
    {"IndexName", {"IndexName", "Index"}},
    {"OpenPrice", {"OpenPrice", "Open", "OpenIndexValue"}},
    {"HighPrice", {"HighPrice", "High", "HighIndexValue"}},
    {"LowPrice", {"LowPrice", "Low", "LowIndexValue"}},
    {"ClosePrice", {"ClosePrice", "Close", "ClosingPrice", "ClosingIndexValue"}},
    {"Date", {"Date", "IndexDate", "TradeDate", "TradingDate", "BusinessDate"}},
}};

std::string Normal(std::string_view name) {
    std::string out;
    for (char c : TrimView(name))
        if (c != ' ' && c != '_') out += c;
    return Upper(out);
}

// A price as the index file writes it: "-" or nothing is 0, thousands separators go.
std::optional<std::string> Price(const std::string& field) {
    if (field.empty() || field == "-") return "0";
    const std::string plain = ReplaceAll(field, ",", "");
    if (!ParseDecimal(plain)) return std::nullopt;
    return plain;
}

bool NextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

std::vector<std::string> SummaryNames(const std::string& dialogName) {
    if (dialogName == "^BSESN") return kSensexNames;
    return {dialogName};
}

Result<IndexDayQuotes> ReadIndexSummary(std::istream& file, Date fileDate) {
    IndexDayQuotes quotes;
    std::string line;
    // The header is the first line with text: a page may begin with blank lines.
    while (NextLine(file, line) && TrimView(line).empty()) {
    }
    if (TrimView(line).empty()) return Fail("empty file");
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);

    std::array<std::optional<size_t>, kColumnCount> at;
    const auto header = QuotedFields(line);
    for (size_t i = 0; i < header.size(); ++i)
        for (int c = 0; c < kColumnCount; ++c)
            for (const auto spelling : kColumns[c].spellings)
                if (!at[c] && Normal(header[i]) == Normal(spelling)) at[c] = i;
    std::string missing;
    for (int c = kName; c <= kClose; ++c)
        if (!at[c]) missing += (missing.empty() ? "" : ", ") + std::string(kColumns[c].shown);
    if (!missing.empty()) return Fail("no " + missing + " column in the header " + line.substr(0, 80));
    size_t needed = 0;
    for (const auto& c : at)
        if (c) needed = std::max(needed, *c + 1);

    const std::string dateText = FormatDate(fileDate, "ddmmyyyy");
    for (size_t number = 2; NextLine(file, line); ++number) {
        if (TrimView(line).empty()) continue;
        const auto f = QuotedFields(line);
        if (f.size() < needed) return Fail("line " + std::to_string(number) + " is short: " + line.substr(0, 80));
        if (at[kDate] && !DateTextIs(f[*at[kDate]], fileDate))
            return Fail("line " + std::to_string(number) + " is dated " + f[*at[kDate]] + ", the file of " +
                        FormatDate(fileDate, "dd-mm-yyyy"));
        std::string quote = dateText;
        for (int c = kOpen; c <= kClose; ++c) {
            // An open, high or low of "-" is the close: a flat bar, not a spike to zero.
            const std::string& field = f[*at[c]];
            const bool dash = c != kClose && (field.empty() || field == "-");
            const auto price = Price(dash ? f[*at[kClose]] : field);
            if (!price)
                return Fail("line " + std::to_string(number) + ": " + kColumns[dash ? kClose : c].shown + " \"" +
                            (dash ? f[*at[kClose]] : field) + "\" is no number");
            quote += "," + *price;
        }
        if (quotes.byName.emplace(Upper(f[*at[kName]]), quote + ",00").second) quotes.names.push_back(f[*at[kName]]);
    }
    if (file.bad()) return Fail("cannot read the file");
    return quotes;
}

}  // namespace ledrovo
