#pragma once
// The addresses of the shipped table that the download run works out: a day file's section by its
// layout, the holiday list's year, the daily reports of an exchange.
#include "download/DaySources.h"
#include "download/ExchangeLists.h"
#include "support/ShippedSources.h"

namespace testsupport {

// The day file of the exchange for d, from source number of its section.
inline std::string DayFileAddress(ledrovo::Exchange exchange, ledrovo::Date d, int number = 1) {
    return ShippedAddress(ledrovo::DayFileFor(exchange, d, "").section, d, number);
}

inline std::string HolidayAddress(int year, ledrovo::Date today) {
    return ledrovo::HolidayListAddress(ShippedSource(ledrovo::section::kNseHolidays), year, today);
}

inline std::string DailyReportsAddress(ledrovo::Exchange exchange) {
    return ledrovo::DailyReportsAddress(ShippedSource(ledrovo::section::kNseDailyReports), exchange);
}

}  // namespace testsupport
