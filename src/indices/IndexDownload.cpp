#include "indices/IndexDownload.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "base/Exchanges.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "convert/FileNames.h"
#include "indices/IndexAddresses.h"
#include "indices/ReadDate.h"
#include "platform/System.h"

namespace ledrovo {
namespace {

namespace fs = std::filesystem;

bool ContainsDate(const std::string& line) {
    return Upper(line).find("DATE") != std::string::npos;
}

// One reply line as an index-file line; empty when its first field is no date.
std::string IndexLine(const std::string& line, int exchange, const std::string& alias, bool swapDayMonth) {
    std::string text;
    for (char c : line)
        if (c != '"') text += c;
    // The appended field gives a line of only five fields its sixth (the volume).
    const auto f = Split(text + ",0", ',');
    if (f.size() < 6) throw IndexQuotesError("index quotes line of fewer than five fields: " + line);

    auto date = ReadDate(f[0]);
    if (!date) return {};
    if (exchange == kBSE) {
        // The quote reply writes month first; a day that could be a month is taken as one.
        if (swapDayMonth && Day(*date) <= 12) *date = MakeDate(Year(*date), Day(*date), Month(*date));
        return alias + "," + FormatDate(*date, "ddmmyyyy") + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + ",0" +
               f[5];
    }
    return alias + "," + FormatDate(*date, "ddmmyyyy") + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5];
}

}  // namespace

void ConvertIndexQuotes(std::istream& reply, std::ostream& indexFile, int exchange, const std::string& alias,
                        bool swapDayMonth) {
    std::string line;
    while (std::getline(reply, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;  // the reply ends at its first empty line
        if (ContainsDate(line)) continue;
        const std::string out = IndexLine(line, exchange, alias, swapDayMonth);
        if (!out.empty()) indexFile << out << "\r\n";
    }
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

void AppendIndexQuotes(const std::string& dataFolder, int exchange, const std::string& alias, bool swapDayMonth) {
    const std::string temp = TempQuotesFilePath(dataFolder);
    std::ostringstream lines;
    {
        std::ifstream reply(PathOf(temp), std::ios::binary);
        if (!reply) throw IndexQuotesError("no index quotes reply: " + temp);
        try {
            ConvertIndexQuotes(reply, lines, exchange, alias, swapDayMonth);
        } catch (const IndexQuotesError&) {
            // The lines before the bad one stay in the index file.
            AppendIndexLines(dataFolder, lines.str());
            throw;
        }
    }
    if (!AppendIndexLines(dataFolder, lines.str()))
        throw IndexQuotesError("cannot write the index file: " + IndexFilePath(dataFolder));
    std::error_code ec;
    fs::remove(PathOf(temp), ec);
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

bool DownloadIndices(const RunState& run, IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                     const IMainControls& controls, const IndexSelection& indices, int exchange,
                     const std::string& dataFolder) {
    if (!IndexStepWanted(controls)) return true;
    const Date from = controls.FromDate();
    const Date to = controls.ToDate();
    AppendIndexStartLine(log, from, to);

    const std::string temp = TempQuotesFilePath(dataFolder);
    bool allFetched = true;
    try {
        for (const auto& entry : indices) {
            if (!entry.ticked) continue;
            // Stop (or closing the progress window) ends the step before its next request.
            if (run.gStopRequested) {
                allFetched = false;
                break;
            }
            std::string first;
            if (exchange == kNSE)
                first = IndexAddresses::NseIndexRequest(entry.name, from, to);
            else if (exchange == kBSE)
                first = IndexAddresses::BseQuoteRequest(entry.name);
            else
                continue;

            platform::DeleteUrlCacheEntry(first);
            watchdog.Arm();
            if (!transfer.StartDownloading(first, temp)) {
                allFetched = false;
                continue;
            }
            if (run.gStopRequested) {
                allFetched = false;
                break;
            }

            std::string second;
            if (exchange == kNSE) {
                // The page reply only prepares the file; it is replaced unread.
                second = IndexAddresses::NseIndexFileRequest(entry.name, from, to);
            } else {
                AppendIndexQuotes(dataFolder, exchange, entry.alias, true);
                second = IndexAddresses::BseHistoryRequest(entry.name, from, to);
            }
            watchdog.Arm();
            if (transfer.StartDownloading(second, temp)) {
                AppendIndexQuotes(dataFolder, exchange, entry.alias, false);
            } else {
                allFetched = false;
                // BSE's quote is already in the index file; only NSE has nothing to show.
                if (exchange == kNSE) continue;
            }
            log.Append("Completed Downloading for : " + entry.alias + "\r\n");
            log.ScrollLogToEnd();
        }
    } catch (const std::exception&) {
        // A reply that cannot be converted ends the step; what was written stays, and so does
        // the reply for a look at what came back.
        return false;
    }

    std::error_code ec;
    fs::remove(PathOf(temp), ec);
    return allFetched;
}

}  // namespace ledrovo
