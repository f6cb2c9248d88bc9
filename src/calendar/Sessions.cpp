#include "calendar/Sessions.h"

#include <algorithm>
#include <array>

#include "base/Text.h"

namespace ledrovo {
namespace {

// Each with the announcement that established it.
const std::array kAnnounced = {
    MakeDate(2020, 2, 1),    // Saturday: Union Budget session (NSE and BSE circulars, January 2020)
    MakeDate(2020, 11, 14),  // Saturday: Diwali Muhurat trading (exchanges' circulars, October 2020)
    MakeDate(2021, 11, 4),   // Diwali Muhurat trading, a listed holiday (exchanges' circulars, 2021)
    MakeDate(2022, 10, 24),  // Diwali Muhurat trading, a listed holiday (exchanges' circulars, 2022)
    MakeDate(2023, 11, 12),  // Sunday: Diwali Muhurat trading (exchanges' circulars, October 2023)
    MakeDate(2024, 1, 20),   // Saturday: a full trading day (NSE and BSE circulars, January 2024)
    MakeDate(2024, 3, 2),    // Saturday: live session from the disaster-recovery site (circulars, February 2024)
    MakeDate(2024, 5, 18),   // Saturday: live session from the disaster-recovery site (circulars, May 2024)
    MakeDate(2024, 11, 1),   // Diwali Muhurat trading, a listed holiday (exchanges' circulars, October 2024)
    MakeDate(2025, 2, 1),    // Saturday: Union Budget session (NSE and BSE circulars, January 2025)
    MakeDate(2025, 10, 21),  // Diwali Muhurat trading, a listed holiday (exchanges' circulars, October 2025)
    MakeDate(2026, 2, 1),    // Sunday: Union Budget session (announced in the exchanges' circulars, January 2026)
    MakeDate(2026, 11, 8),   // Sunday: Diwali Muhurat trading (announced with the holiday list for 2026)
};

}  // namespace

bool IsWeekend(Date d) {
    const unsigned weekday = std::chrono::weekday{d}.c_encoding();
    return weekday == 0 || weekday == 6;
}

bool IsAnnouncedSession(Date d) {
    return std::find(kAnnounced.begin(), kAnnounced.end(), d) != kAnnounced.end();
}

bool IsWeekendWithoutSession(Date d) {
    return IsWeekend(d) && !IsAnnouncedSession(d);
}

bool HasDayToFetch(Date from, Date to, bool allowWeekend) {
    for (Date d = from; d <= to; d += std::chrono::days{1})
        if (allowWeekend || !IsWeekendWithoutSession(d)) return true;
    return false;
}

bool NamesMuhuratSession(std::string_view description) {
    const std::string text = Upper(description);
    return text.find("LAXMI PUJAN") != std::string::npos || text.find("MUHURAT") != std::string::npos;
}

}  // namespace ledrovo
