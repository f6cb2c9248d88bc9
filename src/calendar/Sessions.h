#pragma once
// The exchanges' rules of which days are sessions, before any holiday list: a weekday is one, a
// Saturday or Sunday is not, and the exchanges also hold sessions on days that look like none (a
// Budget-day Saturday, a Diwali evening on a listed holiday or a Sunday). Those are announced in the
// exchanges' circulars, not on the holiday list, so the program keeps a table of them.
#include <string_view>

#include "base/Dates.h"

namespace ledrovo {

// Saturday or Sunday.
bool IsWeekend(Date d);

// A session announced for d (NSE and BSE equities and NSE F&O alike).
bool IsAnnouncedSession(Date d);

// Whether a holiday list's description names the Diwali evening (Muhurat) session: the list names
// that day, yet the exchange trades its evening session and publishes the day's files.
bool NamesMuhuratSession(std::string_view description);

// A Saturday or Sunday without an announced session: no day file to fetch.
bool IsWeekendWithoutSession(Date d);

// Whether from..to holds a day worth fetching: a weekday or an announced session, or any day when
// weekends are allowed. A range that ends before it starts holds none.
bool HasDayToFetch(Date from, Date to, bool allowWeekend);

}  // namespace ledrovo
