#include "indices/IndexCloseAll.h"

#include "base/Numbers.h"
#include "base/Text.h"
#include "indices/ReadDate.h"

namespace ledrovo {
namespace {
constexpr char kCloseAllBase[] = "https://nsearchives.nseindia.com/content/indices/ind_close_all_";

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

std::string IndexCloseAllAddress(Date d) {
    return kCloseAllBase + FormatDate(d, "ddmmyyyy") + ".csv";
}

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
    if (line != kCloseAllHeader) return Fail("unknown header: " + line.substr(0, 80));
    const std::string dateText = FormatDate(fileDate, "ddmmyyyy");
    while (next()) {
        if (line.empty()) continue;
        const auto f = Split(line, ',');
        if (f.size() < 9) return Fail("short row: " + line);
        if (!DateTextIs(f[1], fileDate))
            return Fail("row dated " + f[1] + " in the file of " + FormatDate(fileDate, "dd-mm-yyyy"));
        std::string quote = dateText;
        bool numbers = true;
        const auto close = Value(f[5]);
        for (const int i : {2, 3, 4, 5, 8}) {
            // An index that gives no open, high or low ("-") gives a flat bar at its close: a 0 would
            // draw a spike to zero.
            const bool dash = i != 5 && i != 8 && IsDash(f[i]);
            const auto v = dash ? close : Value(f[i]);
            // "nan" or "abc" where a number belongs: the row holds no quote.
            if (!v) {
                numbers = false;
                break;
            }
            quote += "," + *v;
        }
        if (!numbers) continue;
        if (quotes.byName.emplace(Upper(Trim(f[0])), quote).second) quotes.names.push_back(Trim(f[0]));
    }
    if (file.bad()) return Fail("cannot read the file");
    return quotes;
}

}  // namespace ledrovo
