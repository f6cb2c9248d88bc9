#pragma once
// The exchange's lists behind its site's API, which a run asks besides the day files: the trading
// holidays of a year, the daily reports (whether a day's files are published yet) and the corporate
// actions. The transfer visits the site's home page for its cookies before the first of them.
#include <string>
#include <string_view>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"
#include "calendar/TradingCalendar.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

inline constexpr char kSiteAddress[] = "https://www.nseindia.com/";

// https://www.nseindia.com/api/holiday-master?type=trading, and &year=YYYY for a year other than
// today's.
std::string HolidayListAddress(int year, Date today);

// The fetch of a run's calendar.
TradingCalendar::Fetch HolidayListFetch(IFileTransfer& transfer, Date today);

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

// Asks whether today's day file of the exchange is published; replyFile is the scratch file of the
// reply.
Publication AskPublication(IFileTransfer& transfer, Exchange exchange, Date today, const std::string& replyFile);

}  // namespace ledrovo
