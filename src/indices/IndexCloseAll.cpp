#include "indices/IndexCloseAll.h"

#include <array>
#include <string_view>

#include "base/Numbers.h"
#include "base/Text.h"
#include "convert/Columns.h"
#include "indices/ReadDate.h"

namespace ledrovo {
namespace {
// The columns read, by their header names.
enum Column : size_t { kName, kDate, kOpen, kHigh, kLow, kClose, kVolume, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kNames = {
    "Index Name",          "Index Date", "Open Index Value", "High Index Value", "Low Index Value",
    "Closing Index Value", "Volume"};
constexpr std::array<size_t, kColumnCount> kPlaces = {0, 1, 2, 3, 4, 5, 8};

// Dialog name -> the names the closing files used for it, as seen in the files of 2012 to 2026.
const std::map<std::string, std::vector<std::string>>& NameTable() {
    static const std::map<std::string, std::vector<std::string>> kTable = {
        {"S&P CNX NIFTY", {"S&P CNX Nifty", "CNX Nifty", "Nifty 50"}},
        {"BANK NIFTY", {"CNX Bank", "Nifty Bank"}},
        {"CNX IT", {"Nifty IT"}},
        {"CNX MIDCAP", {"NIFTY Midcap 100"}},
        {"CNX NIFTY JUNIOR", {"Nifty Next 50"}},
        {"NIFTY MIDCAP 50", {}},
        {"S&P CNX 500", {"CNX 500", "Nifty 500"}},
        {"S&P CNX DEFTY", {"CNX DEFTY"}},
    };
    return kTable;
}

bool IsDash(const std::string& field) {
    const std::string v = Trim(field);
    return v == "-" || v.empty();
}

// A value as index.csv gets it: "-" or nothing is 0; none when the field is no finite decimal.
std::optional<std::string> Value(const std::string& field) {
    const std::string v = Trim(field);
    if (v == "-" || v.empty()) return "0";
    if (!ParseDecimal(v)) return std::nullopt;
    return v;
}

}  // namespace

std::vector<std::string> CloseAllNames(const std::string& dialogName) {
    std::vector<std::string> names{dialogName};
    const auto it = NameTable().find(dialogName);
    if (it != NameTable().end()) names.insert(names.end(), it->second.begin(), it->second.end());
    return names;
}

Result<IndexDayQuotes> ReadCloseAll(std::istream& file, Date fileDate) {
    IndexDayQuotes quotes;
    std::string line;
    auto next = [&] {
        if (!std::getline(file, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    if (!next()) return Fail("empty file");
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    // The columns by their names: another order or an added column reads the same.
    std::vector<std::string_view> header;
    SplitView(line, ',', header);
    if (!NamesAny(header, kNames)) return Fail("unknown header: " + line.substr(0, 80));
    Columns c(kPlaces);
    if (auto mapped = c.Map(header, kNames); !mapped) return mapped.failure();
    const std::string dateText = FormatDate(fileDate, "ddmmyyyy");
    while (next()) {
        if (line.empty()) continue;
        const auto f = Split(line, ',');
        if (f.size() < c.Needed()) return Fail("short row: " + line);
        const std::string& date = f[c[kDate]];
        if (!DateTextIs(date, fileDate))
            return Fail("row dated " + date + " in the file of " + FormatDate(fileDate, "dd-mm-yyyy"));
        std::string quote = dateText;
        bool numbers = true;
        const auto close = Value(f[c[kClose]]);
        for (const size_t i : {kOpen, kHigh, kLow, kClose, kVolume}) {
            // An index that gives no open, high or low ("-") gives a flat bar at its close: a 0 would
            // draw a spike to zero.
            const bool dash = (i == kOpen || i == kHigh || i == kLow) && IsDash(f[c[i]]);
            const auto v = dash ? close : Value(f[c[i]]);
            // "nan" or "abc" where a number belongs: the row holds no quote.
            if (!v) {
                numbers = false;
                break;
            }
            quote += "," + *v;
        }
        if (!numbers) continue;
        const std::string name = Trim(f[c[kName]]);
        if (quotes.byName.emplace(Upper(name), quote).second) quotes.names.push_back(name);
    }
    if (file.bad()) return Fail("cannot read the file");
    return quotes;
}

}  // namespace ledrovo
