/*
 * Fetches an exchange's daily index files for a range of dates and turns them into rows of
 * index.csv. DownloadIndices has FetchIndexFiles ask for each date's file from the request's
 * sources in turn through FetchFirst, whose callback parses the scratch file with the
 * IndexDaySource reader. For each ticked entry it then takes the row under any name the index has
 * carried and appends those rows under the entry's alias. FetchIndexNames instead walks back from
 * today to a published file. Both keep the names they read with RememberIndexNames.
 */
#include "indices/IndexDownload.h"

#include <algorithm>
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
#include "transfer/FetchFirst.h"

namespace ledrovo {
namespace {

namespace fs = std::filesystem;

// Each source pairs a file reader with the lookup of an index's past names; IndexDaySourceOf hands
// out their addresses, which stay valid because these are namespace-scope constants.
const IndexDaySource kNseSource{ReadCloseAll, CloseAllNames};
const IndexDaySource kBseSource{ReadIndexSummary, SummaryNames};

// The file's name in an address: its last path step, without a query.
std::string FileName(const std::string& address) {
    const std::string path = address.substr(0, address.find('?'));
    return path.substr(path.rfind('/') + 1);
}

// "a, b or c"
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    // Each name after the first gets ", " before it, except the last, which gets " or ". So
    // {"a","b","c"} gives "a, b or c", one name stands alone, and an empty list gives an empty
    // text.
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

}  // namespace

const IndexDaySource* IndexDaySourceOf(Exchange exchange) {
    // The exchange's profile decides the reader; IndexFileFormat::None falls through to null,
    // which callers take as no daily index file.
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
    // Checked before opening, because opening in append mode creates the file; a failing check
    // sets ec instead of throwing and counts as absent, so the header is written.
    const bool existed = fs::exists(index, ec);
    std::ofstream out(index, std::ios::binary | std::ios::app);
    if (!existed) out << kIndexFileHeader << "\r\n";
    out << lines;
    out.flush();
    return static_cast<bool>(out);
}

std::vector<Date> IndexDays(Date from, Date to, const IndexDayTest& isIndexDay) {
    std::vector<Date> days;
    // Both ends are included; an empty isIndexDay takes every date, and from after to gives no
    // date.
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
        std::vector<Candidate> candidates;
        for (const Source& s : request.sources)
            if (!s.IsDailyReports()) candidates.push_back({s.Label(), AddressOf(s, d)});
        if (candidates.empty()) {
            events.Emit(event::IndexFileFailed{d, "", "no source in the table of sources"});
            ok = false;
            continue;
        }
        for (const Candidate& c : candidates) platform::DeleteUrlCacheEntry(c.address);
        std::optional<IndexDayQuotes> read;
        watchdog.Arm();
        const FirstFile first = FetchFirst(
            transfer, candidates, temp,
            [&](const std::string& file) {
                std::ifstream in(PathOf(file), std::ios::binary);
                // The reader's failure text rejects this reply and an empty text accepts it; read
                // is filled only on acceptance, which first.served relies on below.
                auto quotes = source.read(in, d);
                if (!quotes) return quotes.error();
                read = std::move(*quotes);
                return std::string();
            },
            stop);
        // A stop during the fetch ends the loop before the date is counted, even when its file was
        // read.
        if (stop.StopRequested()) break;
        if (first.served) {
            newest = d;
            files.push_back(std::move(*read));
            continue;
        }
        // Told as the first source's file, with what the others said after it.
        const Miss& main = first.misses.front();
        // Kind None means the transfer worked and the reader refused the file, so the reason
        // follows a plain colon.
        std::string why = (main.failure.kind == TransferFailure::Kind::None ? ": " : " not fetched: ") + main.reason;
        const std::vector<Miss> others(first.misses.begin() + 1, first.misses.end());
        if (!others.empty()) why += "; " + SkippedText(others);
        events.Emit(event::IndexFileFailed{d, FileName(candidates.front().address), why});
        ok = false;
    }
    std::error_code ec;
    fs::remove(PathOf(temp), ec);
    // Dates ascend, so the last file pushed is the newest; RememberIndexNames leaves a kept list
    // of the same or a later day as it is.
    if (newest) RememberIndexNames(request.dataFolder, *newest, files.back().names);
    return ok;
}
}  // namespace

Result<Date> FetchIndexNames(Exchange exchange, const std::vector<Source>& sources, const std::string& dataFolder,
                             IFileTransfer& transfer, Date today, const IndexDayTest& isSession) {
    const IndexDaySource* source = IndexDaySourceOf(exchange);
    if (!source) return Fail("the exchange has no daily index file");
    // A file of its own: a scheduled run may be using the data folder's scratch file right now.
    const std::string temp = IndexNamesPath(dataFolder) + ".reply";
    const auto removeTemp = [&temp] {
        std::error_code ec;
        fs::remove(PathOf(temp), ec);
    };
    std::string why = "no session in the last two weeks";
    const StopToken never;
    int tries = 0;
    // Days that are no session cost no try. With Saturday and Sunday not sessions and today a
    // Monday, the days asked are Monday, Friday and Thursday. The search never reaches 14 days
    // back.
    for (Date d = today; tries < kIndexNameFileTries && today - d < std::chrono::days{14}; d -= std::chrono::days{1}) {
        if (isSession && !isSession(d)) continue;
        ++tries;
        std::vector<Candidate> candidates;
        for (const Source& s : sources)
            if (!s.IsDailyReports()) candidates.push_back({s.Label(), AddressOf(s, d)});
        // Candidates do not depend on the date, so an empty list fails at the first session tried,
        // before any file is fetched.
        if (candidates.empty()) return Fail("no source in the table of sources");
        for (const Candidate& c : candidates) platform::DeleteUrlCacheEntry(c.address);
        std::optional<IndexDayQuotes> read;
        const FirstFile first = FetchFirst(
            transfer, candidates, temp,
            [&](const std::string& file) {
                std::ifstream in(PathOf(file), std::ios::binary);
                auto quotes = source->read(in, d);
                if (!quotes) return quotes.error();
                // A file listing no index is refused, so an empty list is never kept.
                if (quotes->names.empty()) return std::string("no index in the file");
                read = std::move(*quotes);
                return std::string();
            },
            never);
        if (first.served) {
            removeTemp();
            if (!RememberIndexNames(dataFolder, d, read->names))
                return Fail("the names could not be written to " + IndexNamesPath(dataFolder));
            return d;
        }
        const Miss& main = first.misses.front();
        why = FileName(candidates.front().address) +
              (main.failure.kind == TransferFailure::Kind::None ? ": " : " not fetched: ") + MissesText(first.misses);
        // Not published (yet), or not that day's file: the session before may have its file; anything
        // else will not change by asking again.
        const bool tryEarlier = std::all_of(first.misses.begin(), first.misses.end(), [](const Miss& m) {
            return m.failure.kind == TransferFailure::Kind::None || m.failure.kind == TransferFailure::Kind::Http;
        });
        if (!tryEarlier) break;
    }
    removeTemp();
    return Fail(why);
}

Result<> DownloadIndices(const IndexRequest& request, IFileTransfer& transfer, const RunEvents& events,
                         IWatchdog& watchdog, const StopToken& stop, const IndexDayTest& isIndexDay) {
    events.Emit(event::IndexStepStarted{request.from, request.to});
    const IndexDaySource* source = IndexDaySourceOf(request.exchange);
    bool anyTicked = false;
    for (const auto& entry : request.indices) anyTicked = anyTicked || entry.ticked;
    // No daily file format or no ticked entry: the step succeeds without asking anything.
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
                // Keys are upper-cased by the reader, as ReadCloseAll does, so the lookup ignores
                // letter case. The first name found ends the search, so each day gives an entry at
                // most one row.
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
        // Each entry is appended on its own: one failed write leaves earlier entries written, and
        // the later ones are still tried.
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
