/*
 * Decides whether a from..to range holds a day to fetch, checking every day for a weekday unless
 * weekends are allowed.
 */
#include "base/MainControls.h"

namespace ledrovo {

std::string CheckWeekday(const IMainControls& controls) {
    std::string answer;
    const Date to = controls.ToDate();
    for (Date d = controls.FromDate(); d <= to; d += std::chrono::days{1}) {
        const int wd = WeekdayNumber(d);
        if (controls.AllowWeekday() || (wd != 1 && wd != 7)) answer = "OK";
    }
    return answer.empty() ? "Weekday" : answer;
}

}  // namespace ledrovo
