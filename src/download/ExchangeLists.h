#pragma once
// The exchange's lists behind its site's API, which a run asks besides the day files: the trading
// holidays of a year, the daily reports (whether a day's files are published, and where) and the
// corporate actions. Each is fetched from its section of the table of sources; the transfer visits
// the site's home page for its cookies before the first of them.
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"
#include "calendar/TradingCalendar.h"
#include "sources/SourceTable.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

// The address of a source of the holiday list for year: its {year} form, or, without one, "&year=YYYY"
// added for a year other than today's (the list without it is the current year's).
std::string HolidayListAddress(const Source& source, int year, Date today);

// The fetch of a run's calendar: the holiday list's sources (nse-holidays) in turn, until one answers
// with a list of that year.
TradingCalendar::Fetch HolidayListFetch(IFileTransfer& transfer, std::vector<Source> sources, Date today);

// What NSE's daily-reports list ({"currentDate": "08-Sep-2026", "CurrentDay": [{"fileKey": ...,
// "fileActlName": ..., "filePath": ..., "tradingDate": ...}, ...], "PreviousDay": [...]}) says of a
// day's file.
struct Listing {
    enum class State {
        Listed,     // the entry with the key and the day's trading date is there: address is its file
        NotYet,     // today's file is not listed, and the list is today's: the exchange traded today
        NoSession,  // today's file is not listed, and the list is of another day: no session today
        NotListed,  // an earlier day's file is not (or no longer) listed
        Unknown,    // the list could not be had or read
    };
    State state = State::Unknown;
    std::string address;  // filePath + fileActlName
    bool operator==(const Listing&) const = default;
};

// The list's entry with fileKey and trading date d, in CurrentDay or PreviousDay. An empty fileKey
// asks only whether the exchange trades today (NotYet or NoSession).
Listing ReadDailyReports(std::string_view text, std::string_view fileKey, Date d, Date today);

// Asks the daily-reports list of the exchange (its profile's key; the sources of nse-daily-reports in
// turn until one answers with the list) for fileKey's entry of d; replyFile is the reply's scratch file.
Listing AskDailyReports(IFileTransfer& transfer, const std::vector<Source>& sources, Exchange exchange,
                        std::string_view fileKey, Date d, Date today, const std::string& replyFile);

// The address of the daily-reports list's source for the exchange (its {key} form).
std::string DailyReportsAddress(const Source& source, Exchange exchange);

}  // namespace ledrovo
