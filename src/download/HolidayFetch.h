#pragma once
// Asking the exchange for its list of trading holidays as a browser does: the site's home page
// first, whose cookies the list request needs (the run's transfer keeps them for the session).
#include <string>

#include "base/Dates.h"
#include "base/RunSinks.h"
#include "calendar/TradingCalendar.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

inline constexpr char kHolidaySiteAddress[] = "https://www.nseindia.com/";

// https://www.nseindia.com/api/holiday-master?type=trading, and &year=YYYY for a year other than
// today's.
std::string HolidayListAddress(int year, Date today);

// The fetch of a run's calendar through the run's transfer: the home page once, before the first
// list, then the list of the year asked. Stop ends it before its next request.
TradingCalendar::Fetch HolidayListFetch(IFileTransfer& transfer, IWatchdog& watchdog, const StopToken& stop,
                                        Date today);

}  // namespace ledrovo
