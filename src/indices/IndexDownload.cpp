#include "indices/IndexDownload.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "base/Exchanges.h"
#include "base/Paths.h"
#include "base/Text.h"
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

const IndexDaySource* IndexDaySourceOf(int exchange) {
    if (exchange == kNSE) return &kNseSource;
    if (exchange == kBSE) return &kBseSource;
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

bool IndexStepWanted(const IMainControls& controls) {
    const std::string caption = controls.IndexCaption();
    if (caption.size() >= 4 && caption.compare(caption.size() - 4, 4, "None") == 0) return false;
    return controls.DownloadOption() != kEodOnly;
}

void AppendIndexStartLine(IProgressLog& log, Date from, Date to) {
    log.Append("Downloading INDICES Data from " + FormatDate(from, "dd-mm-yy") + " to " + FormatDate(to, "dd-mm-yy") +
               "\r\n");
}

std::vector<Date> IndexDays(const IMainControls& controls, const HolidayTest& isHoliday) {
    std::vector<Date> days;
    for (Date d = controls.FromDate(); d <= controls.ToDate(); d += std::chrono::days{1}) {
        const int wd = WeekdayNumber(d);
        const bool weekend = wd == 1 || wd == 7;
        if (weekend ? !controls.AllowWeekday() : isHoliday && isHoliday(d)) continue;
        days.push_back(d);
    }
    return days;
}

bool DownloadIndices(const RunState& run, IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                     const IMainControls& controls, const IndexSelection& indices, int exchange,
                     const std::string& dataFolder, const HolidayTest& isHoliday) {
    if (!IndexStepWanted(controls)) return true;
    AppendIndexStartLine(log, controls.FromDate(), controls.ToDate());
    const IndexDaySource* source = IndexDaySourceOf(exchange);
    bool anyTicked = false;
    for (const auto& entry : indices) anyTicked = anyTicked || entry.ticked;
    if (!source || !anyTicked) return true;

    // The user pressed Stop (or closed the progress window): no further request.
    auto Stopped = [&run] { return run.gStopRequested; };
    const std::vector<Date> days = IndexDays(controls, isHoliday);
    const std::string temp = TempQuotesFilePath(dataFolder);
    bool ok = true;
    std::vector<std::map<std::string, std::string>> files;  // the quotes of each day file read
    for (const Date d : days) {
        if (Stopped()) break;
        const std::string address = source->address(d);
        platform::DeleteUrlCacheEntry(address);
        watchdog.Arm();
        std::string why = "not fetched";
        bool read = transfer.StartDownloading(address, temp);
        if (Stopped()) break;
        if (read) {
            std::ifstream in(PathOf(temp), std::ios::binary);
            std::map<std::string, std::string> quotes;
            read = source->read(in, d, quotes, why);
            if (read) files.push_back(std::move(quotes));
            why = ": " + why;
        } else {
            why = " " + why;
        }
        if (!read) {
            log.Append(FormatDate(d, "dd-mm-yyyy") + "....Error! " + FileName(address) + why + "\r\n");
            log.ScrollLogToEnd();
            ok = false;
        }
    }
    std::error_code ec;
    fs::remove(PathOf(temp), ec);
    // A range cut short by Stop is no quote set to write.
    if (Stopped()) return false;

    for (const auto& entry : indices) {
        if (!entry.ticked) continue;
        const auto names = source->names(entry.name);
        std::string rows;
        for (const auto& day : files) {
            for (const auto& name : names) {
                const auto it = day.find(Upper(name));
                if (it == day.end()) continue;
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
        if (!AppendIndexLines(dataFolder, rows)) {
            ok = false;
            continue;
        }
        log.Append("Completed Downloading for : " + entry.alias + "\r\n");
        log.ScrollLogToEnd();
    }
    return ok;
}

}  // namespace ledrovo
