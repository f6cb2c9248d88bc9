#pragma once
// Fetching the quotes of the selected indices into the index file of the exchange's data folder,
// from the exchanges' daily index files: one file per trading day holds every index of that day.
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"
#include "base/RunControl.h"
#include "base/RunEvents.h"
#include "indices/IndexNames.h"
#include "indices/IndexSelection.h"
#include "sources/SourceTable.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

inline constexpr const char* kIndexFileHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN";

// An exchange's daily index file, as its reader takes it.
struct IndexDaySource {
    // Every index of the file and its quote; fails when the reply is not that date's file.
    Result<IndexDayQuotes> (*read)(std::istream& file, Date d);
    // The names an index of the dialog has carried in the files.
    std::vector<std::string> (*names)(const std::string& dialogName);
};
// NSE's closing files, BSE's summary files; null for the other exchanges.
const IndexDaySource* IndexDaySourceOf(Exchange exchange);

// Appends lines (each ended by CR LF) to <dataFolder>/index.csv, created with its header line when
// absent; false when the file cannot be written.
bool AppendIndexLines(const std::string& dataFolder, const std::string& lines);

// What the index step of a run is asked for.
struct IndexRequest {
    Exchange exchange = Exchange::NSE;
    std::string dataFolder;
    Date from{}, to{};
    IndexSelection indices;  // as the dialog holds them, saved or not
    // Where the exchange's index file comes from (the section its profile names), in the order asked.
    std::vector<Source> sources;
};

// Whether a date has an index file (a session, by the exchange's calendar).
using IndexDayTest = std::function<bool(Date)>;

// The dates of the range whose files are asked for: those isIndexDay takes.
std::vector<Date> IndexDays(Date from, Date to, const IndexDayTest& isIndexDay);

// The index step of a download run: tells its start and, for NSE and BSE, fetches the day file of each
// date of IndexDays (from its sources in turn until one gives that date's file; Stop tested before
// every request), then writes every ticked entry's
// rows of those files to the index file under its alias, in list order, telling each alias written. A
// day file that cannot be had or is not that date's file is told (IndexFileFailed) and adds nothing;
// an entry in none of the files read is told (IndexQuotesMissing). The names of the newest file read
// become the data folder's index list (RememberIndexNames). Fails after either, or when the step was
// stopped (which writes nothing). A range without a date to fetch asks nothing and succeeds.
Result<> DownloadIndices(const IndexRequest& request, IFileTransfer& transfer, const RunEvents& events,
                         IWatchdog& watchdog, const StopToken& stop, const IndexDayTest& isIndexDay);

// How many sessions back FetchIndexNames looks for a published file.
inline constexpr int kIndexNameFileTries = 3;

// The names of the exchange's newest daily index file, for a list that has none kept: the file of
// the latest session up to today (isSession), or, while that is not published, of the sessions
// before it, kIndexNameFileTries at most, each from sources in turn. The names are kept in dataFolder
// (RememberIndexNames). The day of the file that gave them; else why none could be had (the file and what was wrong). A
// transfer that fails otherwise than with an HTTP status (no connection, a refusal) ends the search.
Result<Date> FetchIndexNames(Exchange exchange, const std::vector<Source>& sources, const std::string& dataFolder,
                             IFileTransfer& transfer, Date today, const IndexDayTest& isSession);

}  // namespace ledrovo
