#include "indices/IndexCloseAll.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/Exchanges.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "convert/FileNames.h"
#include "indices/IndexAddresses.h"
#include "indices/IndexDownload.h"
#include "platform/System.h"

namespace ledrovo {
namespace {
namespace fs = std::filesystem;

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

// "DD-MM-YYYY" or "DD/MM/YYYY" printed for date, day first or month first.
bool SameDate(const std::string& text, Date date) {
    const auto a = text.find_first_of("-/");
    const auto b = a == std::string::npos ? a : text.find_first_of("-/", a + 1);
    if (b == std::string::npos) return false;
    const std::string_view t = text;
    const auto n1 = ParseDigits(t.substr(0, a)), n2 = ParseDigits(t.substr(a + 1, b - a - 1)),
               year = ParseDigits(t.substr(b + 1));
    if (!n1 || !n2 || !year) return false;
    return *year == Year(date) &&
           ((*n1 == Day(date) && *n2 == Month(date)) || (*n1 == Month(date) && *n2 == Day(date)));
}

std::string Value(const std::string& field) {
    const std::string v = Trim(field);
    return v == "-" || v.empty() ? "0" : v;
}

bool IsWeekend(Date d) {
    const int wd = WeekdayNumber(d);
    return wd == 1 || wd == 7;
}

// The service's quotes of one entry, or nothing when it did not answer with quotes.
std::optional<std::string> FromService(const RunState& run, IFileTransfer& transfer, IWatchdog& watchdog,
                                       const IndexEntry& entry, Date from, Date to, const std::string& temp) {
    const std::string first = IndexAddresses::NseIndexRequest(entry.name, from, to);
    platform::DeleteUrlCacheEntry(first);
    watchdog.Arm();
    if (!transfer.StartDownloading(first, temp) || run.gStopRequested) return std::nullopt;
    watchdog.Arm();
    if (!transfer.StartDownloading(IndexAddresses::NseIndexFileRequest(entry.name, from, to), temp))
        return std::nullopt;
    try {
        std::ifstream reply(PathOf(temp), std::ios::binary);
        std::ostringstream out;
        ConvertIndexQuotes(reply, out, kNSE, entry.alias, false);
        // A reply without a quote line (empty, an empty first line, a header alone) is no answer.
        if (out.str().empty()) return std::nullopt;
        return out.str();
    } catch (const std::exception&) {
        return std::nullopt;  // a page, not quotes
    }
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

bool ReadCloseAll(std::istream& file, Date fileDate, std::map<std::string, std::string>& quotes, std::string& why) {
    quotes.clear();
    std::string line;
    auto next = [&] {
        if (!std::getline(file, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    if (!next()) {
        why = "empty file";
        return false;
    }
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (line != kCloseAllHeader) {
        why = "unknown header: " + line.substr(0, 80);
        return false;
    }
    const std::string dateText = FormatDate(fileDate, "ddmmyyyy");
    while (next()) {
        if (line.empty()) continue;
        const auto f = Split(line, ',');
        if (f.size() < 9) {
            why = "short row: " + line;
            return false;
        }
        if (!SameDate(Trim(f[1]), fileDate)) {
            why = "row dated " + f[1] + " in the file of " + FormatDate(fileDate, "dd-mm-yyyy");
            return false;
        }
        quotes.emplace(Upper(Trim(f[0])), dateText + "," + Value(f[2]) + "," + Value(f[3]) + "," + Value(f[4]) + "," +
                                              Value(f[5]) + "," + Value(f[8]));
    }
    if (file.bad()) {
        why = "cannot read the file";
        return false;
    }
    return true;
}

bool DownloadNseIndices(const RunState& run, IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                        const IMainControls& controls, const IndexSelection& indices, const std::string& dataFolder) {
    if (!IndexStepWanted(controls)) return true;
    const Date from = controls.FromDate();
    const Date to = controls.ToDate();
    AppendIndexStartLine(log, from, to);
    const std::string temp = TempQuotesFilePath(dataFolder);
    // The user pressed Stop (or closed the progress window): no further request.
    auto Stopped = [&run] { return run.gStopRequested; };

    bool serviceAnswers = true, allOk = true;
    std::optional<std::vector<std::map<std::string, std::string>>> days;  // the range's closing files, read once
    for (const auto& entry : indices) {
        if (!entry.ticked) continue;
        if (Stopped()) break;
        std::optional<std::string> lines;
        if (serviceAnswers) {
            lines = FromService(run, transfer, watchdog, entry, from, to, temp);
            serviceAnswers = lines.has_value();
        }
        if (Stopped()) break;
        if (!lines) {
            if (!days) {
                days.emplace();
                for (Date d = from; d <= to && !Stopped(); d += std::chrono::days{1}) {
                    if (IsWeekend(d) && !controls.AllowWeekday()) continue;
                    watchdog.Arm();
                    if (!transfer.StartDownloading(IndexCloseAllAddress(d), temp)) continue;  // a holiday
                    std::ifstream in(PathOf(temp), std::ios::binary);
                    std::map<std::string, std::string> quotes;
                    std::string why;
                    if (ReadCloseAll(in, d, quotes, why)) days->push_back(std::move(quotes));
                }
                // A range cut short by Stop is no quote set to write.
                if (Stopped()) break;
            }
            std::string rows;
            for (const auto& day : *days) {
                for (const auto& name : CloseAllNames(entry.name)) {
                    const auto it = day.find(Upper(name));
                    if (it == day.end()) continue;
                    rows += entry.alias + "," + it->second + "\r\n";
                    break;
                }
            }
            if (!rows.empty()) lines = rows;
        }
        if (!lines) {
            allOk = false;
            continue;
        }
        if (!AppendIndexLines(dataFolder, *lines)) {
            allOk = false;
            continue;
        }
        log.Append("Completed Downloading for : " + entry.alias + "\r\n");
        log.ScrollLogToEnd();
    }
    std::error_code ec;
    fs::remove(PathOf(temp), ec);
    return allOk && !Stopped();
}

}  // namespace ledrovo
