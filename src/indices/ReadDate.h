#pragma once
// Reading a date from the text of an index quotes file.
#include <optional>
#include <string>

#include "base/Dates.h"

namespace ledrovo {

// Reads a date the way a day-first locale does:
// - a day, a month name and a year ("01-Apr-2008", "1 April 08"), or the month name first
//   ("Apr 01 2008"); English names, full or three letters, in any letter case;
// - year-month-day with a four-digit year first ("2008-04-10", "2008/4/10");
// - all-numeric day-first with "/" or "-" ("10-04-08", "10/4/2008"); a text that is no valid
//   date day-first is read month-first ("4/13/2008" is 13 April 2008).
// Two-digit years 00-29 mean 2000-2029, 30-99 mean 1930-1999. Surrounding blanks are ignored.
// Anything else gives no date.
std::optional<Date> ReadDate(const std::string& text);

// Whether a day file's date text names d: read as above, or all-numeric with day and month in
// either order (some files print the month first), a time of day after a blank ignored.
bool DateTextIs(const std::string& text, Date d);

}  // namespace ledrovo
