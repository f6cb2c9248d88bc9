#include "indices/IndexDownload.h"

#include <filesystem>
#include <fstream>
#include <optional>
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

std::vector<Date> IndexDays(Date from, Date to, const IndexDayTest& isIndexDay) {
    std::vector<Date> days;
    for (Date d = from; d <= to; d += std::chrono::days{1})
        if (!isIndexDay || isIndexDay(d)) days.push_back(d);
    return days;
}

namespace {
// Reads the day file of each date into files (the quotes of each file read); a failure when a file
// could not be had or read (told).
bool FetchIndexFiles(const IndexRequest& request, const IndexDaySource& source, IFileTransfer& transfer,
                     const RunEvents& events, IWatchdog& watchdog, const StopToken& stop,
                     const IndexDayTest& isIndexDay, std::vector<IndexDayQuotes>& files) {
    const std::string temp = TempQuotesFilePath(request.dataFolder);
    bool ok = true;
    std::optional<Date> newest;  // the dates go upwards: the last file read
    for (const Date d : IndexDays(request.from, request.to, isIndexDay)) {
        if (stop.StopRequested()) break;
        const std::string address = source.address(d);
        platform::DeleteUrlCacheEntry(address);
        watchdog.Arm();
        const FetchResult fetched = transfer.Fetch(address, temp);
        if (stop.StopRequested()) break;
        std::string why;
        if (fetched) {
            std::ifstream in(PathOf(temp), std::ios::binary);
            auto quotes = source.read(in, d);
            if (quotes) {
                newest = d;
                files.push_back(std::move(*quotes));
                continue;
            }
            why = ": " + quotes.error();
        } else {
            why = " not fetched: " + fetched.error().Text();
        }
        events.Emit(event::IndexFileFailed{d, FileName(address), why});
        ok = false;
    }
    std::error_code ec;
    fs::remove(PathOf(temp), ec);
    if (newest) RememberIndexNames(request.dataFolder, *newest, files.back().names);
    return ok;
}
}  // namespace

Result<Date> FetchIndexNames(Exchange exchange, const std::string& dataFolder, IFileTransfer& transfer, Date today,
                             const IndexDayTest& isSession) {
    const IndexDaySource* source = IndexDaySourceOf(exchange);
    if (!source) return Fail("the exchange has no daily index file");
    // A file of its own: a scheduled run may be using the data folder's scratch file right now.
    const std::string temp = IndexNamesPath(dataFolder) + ".reply";
    std::string why = "no session in the last two weeks";
    int tries = 0;
    for (Date d = today; tries < kIndexNameFileTries && today - d < std::chrono::days{14}; d -= std::chrono::days{1}) {
        if (isSession && !isSession(d)) continue;
        ++tries;
        const std::string address = source->address(d);
        platform::DeleteUrlCacheEntry(address);
        const FetchResult fetched = transfer.Fetch(address, temp);
        if (!fetched) {
            why = FileName(address) + " not fetched: " + fetched.error().Text();
            // Not published (yet): the session before may have its file; anything else will not
            // change by asking again.
            if (fetched.error().kind == TransferFailure::Kind::Http) continue;
            break;
        }
        std::ifstream in(PathOf(temp), std::ios::binary);
        const auto quotes = source->read(in, d);
        in.close();
        if (!quotes || quotes->names.empty()) {
            why = FileName(address) + ": " + (quotes ? std::string("no index in the file") : quotes.error());
            continue;
        }
        std::error_code ec;
        fs::remove(PathOf(temp), ec);
        if (!RememberIndexNames(dataFolder, d, quotes->names))
            return Fail("the names could not be written to " + IndexNamesPath(dataFolder));
        return d;
    }
    std::error_code ec;
    fs::remove(PathOf(temp), ec);
    return Fail(why);
}

Result<> DownloadIndices(const IndexRequest& request, IFileTransfer& transfer, const RunEvents& events,
                         IWatchdog& watchdog, const StopToken& stop, const IndexDayTest& isIndexDay) {
    events.Emit(event::IndexStepStarted{request.from, request.to});
    const IndexDaySource* source = IndexDaySourceOf(request.exchange);
    bool anyTicked = false;
    for (const auto& entry : request.indices) anyTicked = anyTicked || entry.ticked;
    if (!source || !anyTicked) return Ok();

    std::vector<IndexDayQuotes> files;
    bool ok = FetchIndexFiles(request, *source, transfer, events, watchdog, stop, isIndexDay, files);
    // A range cut short by Stop is no quote set to write.
    if (stop.StopRequested()) return Fail("stopped");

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
                events.Emit(event::IndexQuotesMissing{entry.alias, Listed(names)});
                ok = false;
            }
            continue;
        }
        if (!AppendIndexLines(request.dataFolder, rows)) {
            ok = false;
            continue;
        }
        events.Emit(event::IndexQuotesWritten{entry.alias});
    }
    if (!ok) return Fail("index quotes missing");
    return Ok();
}

}  // namespace ledrovo
