#pragma once
// NSE index quotes from the exchange's daily index closing file (ind_close_all_DDMMYYYY.csv), which
// lists every NSE index of one date. Used whenever the index history service does not answer.
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/MainControls.h"
#include "base/RunInterfaces.h"
#include "base/RunState.h"
#include "indices/IndexList.h"

namespace ledrovo {

inline constexpr const char* kCloseAllHeader =
    "Index Name,Index Date,Open Index Value,High Index Value,Low Index Value,Closing Index Value,Points Change,"
    "Change(%),Volume,Turnover (Rs. Cr.),P/E,P/B,Div Yield";

// https://nsearchives.nseindia.com/content/indices/ind_close_all_DDMMYYYY.csv
std::string IndexCloseAllAddress(Date d);

// The names an index of the dialog carries in the closing files over the years, the dialog's own name
// first; compared without regard to letter case. Only the dialog name for an index not in the table.
std::vector<std::string> CloseAllNames(const std::string& dialogName);

// One day's closing file: upper-cased index name -> "DDMMYYYY,open,high,low,close,volume" dated
// fileDate, a "-" value written 0. False with why on an unknown header, a short row, or a row dated
// other than fileDate (read day-first or month-first: some files print their dates month-first).
bool ReadCloseAll(std::istream& file, Date fileDate, std::map<std::string, std::string>& quotes, std::string& why);

// The NSE index step. Does nothing when the Indices caption ends in "None" or the option is EOD only;
// otherwise logs the start line, and for every ticked entry in list order takes the index history
// service's reply when it answers with quotes, else the entry's rows of the closing files of the range
// (one file per date, weekends skipped unless allowed). Once the service failed it is not asked again
// in the run. Lines go to <dataFolder>/index.csv under the entry's alias, and "Completed Downloading
// for : <alias>" is logged for each entry that got quotes. A service reply without a quote line is no
// answer. Stop (gStopRequested) ends the step before its next request, closing files included, and
// the entry under way writes nothing. Returns false when an entry got none or the step was stopped.
bool DownloadNseIndices(const RunState& run, IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                        const IMainControls& controls, const IndexSelection& indices, const std::string& dataFolder);

}  // namespace ledrovo
