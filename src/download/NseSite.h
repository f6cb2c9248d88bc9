#pragma once
// The exchange's web site as a browser meets it: its home page first, whose cookies its API needs
// (the run's transfer keeps them for the run), then the API's lists: the trading holidays of a year
// and the daily reports, which say whether a day's files are published yet.
#include <string>
#include <string_view>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/RunSinks.h"
#include "calendar/TradingCalendar.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

inline constexpr char kSiteAddress[] = "https://www.nseindia.com/";

class NseSite {
public:
    NseSite(IFileTransfer& transfer, IWatchdog& watchdog, const StopToken& stop)
        : m_transfer(transfer), m_watchdog(watchdog), m_stop(stop) {}

    // One API address into file, after the home page (asked once, whatever it answered: only its
    // cookies matter). Stop ends it before its next request.
    bool Fetch(const std::string& address, const std::string& file);
    IFileTransfer& Transfer() { return m_transfer; }

private:
    bool Get(const std::string& address, const std::string& file);

    IFileTransfer& m_transfer;
    IWatchdog& m_watchdog;
    const StopToken& m_stop;
    bool m_visited = false;
};

// https://www.nseindia.com/api/holiday-master?type=trading, and &year=YYYY for a year other than
// today's.
std::string HolidayListAddress(int year, Date today);

// The fetch of a run's calendar through the site.
TradingCalendar::Fetch HolidayListFetch(NseSite& site, Date today);

// https://www.nseindia.com/api/daily-reports?key=CM (FO for F&O).
std::string DailyReportsAddress(Exchange exchange);

enum class Publication {
    Published,  // today's day file is listed
    NotYet,     // the exchange traded today, its day file is not listed yet
    NoSession,  // the list's current date is another day: no session today
    Unknown,    // the list could not be had or read
};

// The daily-reports list ({"currentDate": "08-Sep-2026", "CurrentDay": [{"fileKey": ...,
// "tradingDate": ...}, ...], ...}) read for the exchange's day file of today.
Publication ReadDailyReports(std::string_view text, Exchange exchange, Date today);

// Asks the site whether today's day file of the exchange is published; replyFile is the scratch
// file of the reply.
Publication AskPublication(NseSite& site, Exchange exchange, Date today, const std::string& replyFile);

}  // namespace ledrovo
