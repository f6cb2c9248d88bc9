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

TradingCalendar::Fetch HolidayListFetch(const RunState& run, IFileTransfer& transfer, IWatchdog& watchdog) {
    auto visited = std::make_shared<bool>(false);
    return [&run, &transfer, &watchdog, visited](int year, const std::string& replyFile) {
        auto fetch = [&](const std::string& address, const std::string& file) {
            if (run.gStopRequested) return false;
            platform::DeleteUrlCacheEntry(address);
            watchdog.Arm();
            const bool ok = transfer.StartDownloading(address, file);
            watchdog.Disarm();
            return ok;
        };
        if (!*visited) {
            // Only its cookies matter; the list is asked for whatever the page answered.
            const std::string page = replyFile + ".site";
            fetch(kHolidaySiteAddress, page);
            std::error_code ec;
            std::filesystem::remove(page, ec);
            *visited = true;
        }
        return fetch(HolidayListAddress(year, run.Today()), replyFile);
    };
}

}  // namespace ledrovo
