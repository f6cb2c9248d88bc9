/*
 * Builds the holiday-list address and a calendar fetch that visits the site's home page once,
 * before its first list request, through the run's transfer.
 */
#include "download/HolidayFetch.h"

#include <filesystem>
#include <memory>

#include "platform/System.h"

namespace ledrovo {

std::string HolidayListAddress(int year, Date today) {
    std::string address = std::string(kHolidaySiteAddress) + "api/holiday-master?type=trading";
    if (year != Year(today)) address += "&year=" + std::to_string(year);
    return address;
}

TradingCalendar::Fetch HolidayListFetch(IFileTransfer& transfer, IWatchdog& watchdog, const StopToken& stop,
                                        Date today) {
    // The flag is shared, so every copy of the returned function shares one visit.
    auto visited = std::make_shared<bool>(false);
    return [&transfer, &watchdog, &stop, today, visited](int year, const std::string& replyFile) {
        auto fetch = [&](const std::string& address, const std::string& file) {
            // Each request checks stop first, and the watchdog is armed only while the transfer
            // runs.
            if (stop.StopRequested()) return false;
            platform::DeleteUrlCacheEntry(address);
            watchdog.Arm();
            const bool ok = transfer.Fetch(address, file);
            watchdog.Disarm();
            return ok;
        };
        // The visit is marked done even when the page fetch fails or is stopped, so it is never
        // retried.
        if (!*visited) {
            // Only its cookies matter; the list is asked for whatever the page answered.
            const std::string page = replyFile + ".site";
            // The page goes to a side file and is then removed, so replyFile only ever holds the
            // list.
            fetch(kHolidaySiteAddress, page);
            std::error_code ec;
            std::filesystem::remove(page, ec);
            *visited = true;
        }
        return fetch(HolidayListAddress(year, today), replyFile);
    };
}

}  // namespace ledrovo
