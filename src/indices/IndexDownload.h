#pragma once
// Fetching the quotes of the selected indices into the index file of the exchange's data folder,
// from the exchanges' daily index files: one file per trading day holds every index of that day.
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/RunSinks.h"
#include "calendar/TradingCalendar.h"
#include "indices/IndexNames.h"
#include "indices/IndexSelection.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

inline constexpr const char* kIndexFileHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN";

// An exchange's daily index file.
struct IndexDaySource {
    std::string (*address)(Date d);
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
    bool allowWeekend = false;
    IndexSelection indices;  // as the dialog holds them, saved or not
};

// "Downloading INDICES Data from dd-mm-yy to dd-mm-yy" and a line break.
void AppendIndexStartLine(IRunLog& log, Date from, Date to);

// The dates of the range whose files are asked for: the weekdays that are not listed holidays, the
// announced sessions, and Saturdays and Sundays when they are allowed.
std::vector<Date> IndexDays(Date from, Date to, bool allowWeekend, const HolidayTest& isHoliday);

// The index step of a download run: logs the start line and, for NSE and BSE, fetches the day file of
// each date of IndexDays (one request each, Stop tested before every one), then writes every ticked
// entry's rows of those files to the index file under its alias, in list order, with "Completed
// Downloading for : <alias>" for each. A day file that cannot be had or is not that date's file gives
// "<date>....Error! <file>..." and adds nothing; an entry in none of the files read gives "No quotes
// for : <alias> ...". The names of the newest file read become the data folder's index list
// (RememberIndexNames). Returns false after either, or when the step was stopped (which writes nothing).
// A range without a date to fetch asks nothing and succeeds.
bool DownloadIndices(const IndexRequest& request, IFileTransfer& transfer, IRunLog& log, IWatchdog& watchdog,
                     const StopToken& stop, const HolidayTest& isHoliday = {});

}  // namespace ledrovo
