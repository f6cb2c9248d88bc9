#pragma once
// Fetching the quotes of the selected indices into the index file of the exchange's data folder.
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "base/MainControls.h"
#include "base/RunInterfaces.h"
#include "base/RunState.h"
#include "indices/IndexList.h"

namespace ledrovo {

inline constexpr const char* kIndexFileHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN";

// A reply that cannot be converted (a line of fewer than five fields, a missing reply file).
// It ends the index download; lines already written stay.
class IndexQuotesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts reply lines into index-file lines under alias, up to the end of the reply or its
// first empty line. Header lines (any line containing "date" in any case) are skipped, and so
// are lines whose first field is no date. exchange 1 (BSE) writes the volume as "0" + field 6;
// with swapDayMonth a date whose day is 1..12 has its day and month exchanged.
// Throws IndexQuotesError at a line of fewer than five fields.
void ConvertIndexQuotes(std::istream& reply, std::ostream& indexFile, int exchange, const std::string& alias,
                        bool swapDayMonth);

// Converts <dataFolder>/tmp1.csv into lines of <dataFolder>/index.csv (created with its header
// line when absent), then deletes tmp1.csv. Throws IndexQuotesError.
void AppendIndexQuotes(const std::string& dataFolder, int exchange, const std::string& alias, bool swapDayMonth);

// Appends lines (each ended by CR LF) to <dataFolder>/index.csv, created with its header line when
// absent; false when the file cannot be written.
bool AppendIndexLines(const std::string& dataFolder, const std::string& lines);

// False when the index step has nothing to do: no index selected, or end-of-day files only.
bool IndexStepWanted(const IMainControls& controls);
// "Downloading INDICES Data from dd-mm-yy to dd-mm-yy" and a line break.
void AppendIndexStartLine(IProgressLog& log, Date from, Date to);

// The index step of a download run. Does nothing when the Indices caption ends in "None" or the
// download option is 2 (EOD only); otherwise logs the start line and fetches every ticked entry
// of indices, in list order (NSE: exchange 0, BSE: exchange 1; other exchanges fetch nothing),
// logging "Completed Downloading for : <alias>" for each converted one.
// Stop (gStopRequested) ends the step before its next request.
// Returns false when a request failed or a reply could not be converted (which ends the step), or
// when the step was stopped.
bool DownloadIndices(const RunState& run, IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                     const IMainControls& controls, const IndexSelection& indices, int exchange,
                     const std::string& dataFolder);

}  // namespace ledrovo
