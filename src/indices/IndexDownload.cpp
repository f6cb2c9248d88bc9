#include "indices/IndexDownload.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "base/Exchanges.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "calendar/Sessions.h"
#include "convert/FileNames.h"
#include "indices/IndexCloseAll.h"
#include "indices/IndexSummary.h"
#include "platform/System.h"

namespace ledrovo {
namespace {

namespace fs = std::filesystem;

const IndexDaySource kNseSource{IndexCloseAllAddress, ReadCloseAll, CloseAllNames};
const IndexDaySource kBseSource{IndexSummaryAddress, ReadIndexSummary, SummaryNames};

std::string FileName(const std::string& address) {
    return address.substr(address.rfind('/') + 1);
}

// "a, b or c"
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

}  // namespace

const IndexDaySource* IndexDaySourceOf(Exchange exchange) {
    switch (Profile(exchange).indexFile) {
        case IndexFileFormat::NseCloseAll:
            return &kNseSource;
        case IndexFileFormat::BseSummary:
            return &kBseSource;
        case IndexFileFormat::None:
            break;
    }
    return nullptr;
}

bool AppendIndexLines(const std::string& dataFolder, const std::string& lines) {
    const fs::path index = PathOf(IndexFilePath(dataFolder));
    std::error_code ec;
    const bool existed = fs::exists(index, ec);
    std::ofstream out(index, std::ios::binary | std::ios::app);
    if (!existed) out << kIndexFileHeader << "\r\n";
    out << lines;
    out.flush();
    return static_cast<bool>(out);
}

void AppendIndexStartLine(IRunLog& log, Date from, Date to) {
    log.Append("Downloading INDICES Data from " + FormatDate(from, "dd-mm-yy") + " to " + FormatDate(to, "dd-mm-yy") +
               "\r\n");
}

std::vector<Date> IndexDays(Date from, Date to, bool allowWeekend, const HolidayTest& isHoliday) {
    std::vector<Date> days;
    for (Date d = from; d <= to; d += std::chrono::days{1}) {
        if (IsWeekendWithoutSession(d) ? !allowWeekend : !IsWeekend(d) && isHoliday && isHoliday(d)) continue;
        days.push_back(d);
    }
    return days;
}

namespace {
// Reads the day file of each date into files (the quotes of each file read); false when a file could
// not be had or read (logged).
bool FetchIndexFiles(const IndexRequest& request, const IndexDaySource& source, IFileTransfer& transfer, IRunLog& log,
                     IWatchdog& watchdog, const StopToken& stop, const HolidayTest& isHoliday,
                     std::vector<IndexDayQuotes>& files) {
    const std::string temp = TempQuotesFilePath(request.dataFolder);
    bool ok = true;
    std::optional<Date> newest;  // the dates go upwards: the last file read
    for (const Date d : IndexDays(request.from, request.to, request.allowWeekend, isHoliday)) {
        if (stop.StopRequested()) break;
        const std::string address = source.address(d);
        platform::DeleteUrlCacheEntry(address);
        watchdog.Arm();
        bool read = transfer.Fetch(address, temp);
        std::string why = read ? "" : "not fetched: " + transfer.LastFailure().Text();
        if (stop.StopRequested()) break;
        if (read) {
            std::ifstream in(PathOf(temp), std::ios::binary);
            auto quotes = source.read(in, d);
            read = quotes.ok();
            if (read) {
                newest = d;
                files.push_back(std::move(*quotes));
            } else {
                why = quotes.error();
            }
            why = ": " + why;
        } else {
            why = " " + why;
        }
        if (!read) {
            log.Append(FormatDate(d, "dd-mm-yyyy") + "....Error! " + FileName(address) + why + "\r\n");
            log.ScrollToEnd();
            ok = false;
        }
    }
    std::error_code ec;
    fs::remove(PathOf(temp), ec);
    if (newest) RememberIndexNames(request.dataFolder, *newest, files.back().names);
    return ok;
}
}  // namespace

bool DownloadIndices(const IndexRequest& request, IFileTransfer& transfer, IRunLog& log, IWatchdog& watchdog,
                     const StopToken& stop, const HolidayTest& isHoliday) {
    AppendIndexStartLine(log, request.from, request.to);
    const IndexDaySource* source = IndexDaySourceOf(request.exchange);
    bool anyTicked = false;
    for (const auto& entry : request.indices) anyTicked = anyTicked || entry.ticked;
    if (!source || !anyTicked) return true;

    std::vector<IndexDayQuotes> files;
    bool ok = FetchIndexFiles(request, *source, transfer, log, watchdog, stop, isHoliday, files);
    // A range cut short by Stop is no quote set to write.
    if (stop.StopRequested()) return false;

    for (const auto& entry : request.indices) {
        if (!entry.ticked) continue;
        const auto names = source->names(entry.name);
        std::string rows;
        for (const auto& day : files) {
            for (const auto& name : names) {
                const auto it = day.byName.find(Upper(name));
                if (it == day.byName.end()) continue;
                rows += entry.alias + "," + it->second + "\r\n";
                break;
            }
        }
        if (rows.empty()) {
            // A file read without the index is a changed name (or an index that ended): say which.
            if (!files.empty()) {
                log.Append("No quotes for : " + entry.alias + " (no row named " + Listed(names) + ")\r\n");
                ok = false;
            }
            continue;
        }
        if (!AppendIndexLines(request.dataFolder, rows)) {
            ok = false;
            continue;
        }
        log.Append("Completed Downloading for : " + entry.alias + "\r\n");
        log.ScrollToEnd();
    }
    return ok;
}

}  // namespace ledrovo
