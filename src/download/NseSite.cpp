#include "download/NseSite.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Exchanges.h"
#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "platform/System.h"

namespace ledrovo {
namespace {

void Remove(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(PathOf(file), ec);
}

// "08-Sep-2026"
std::optional<Date> ListDate(std::string_view text) {
    std::vector<std::string_view> f;
    SplitView(TrimView(text), '-', f);
    if (f.size() != 3 || f[2].size() != 4) return std::nullopt;
    const auto day = ParseDigits(f[0]), month = MonthFromName(f[1]), year = ParseDigits(f[2]);
    if (!day || !month || !year) return std::nullopt;
    return ValidDate(*year, *month, *day);
}

std::string Text(const nlohmann::json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool NseSite::Get(const std::string& address, const std::string& file) {
    if (m_stop.StopRequested()) return false;
    platform::DeleteUrlCacheEntry(address);
    m_watchdog.Arm();
    const bool ok = m_transfer.Fetch(address, file);
    m_watchdog.Disarm();
    return ok;
}

bool NseSite::Fetch(const std::string& address, const std::string& file) {
    if (!m_visited) {
        const std::string page = file + ".site";
        Get(kSiteAddress, page);
        Remove(page);
        m_visited = true;
    }
    return Get(address, file);
}

std::string HolidayListAddress(int year, Date today) {
    std::string address = std::string(kSiteAddress) + "api/holiday-master?type=trading";
    if (year != Year(today)) address += "&year=" + std::to_string(year);
    return address;
}

TradingCalendar::Fetch HolidayListFetch(NseSite& site, Date today) {
    return [&site, today](int year, const std::string& replyFile) {
        return site.Fetch(HolidayListAddress(year, today), replyFile);
    };
}

std::string DailyReportsAddress(int exchange) {
    return std::string(kSiteAddress) + "api/daily-reports?key=" + (exchange == kFO ? "FO" : "CM");
}

Publication ReadDailyReports(std::string_view text, int exchange, Date today) {
    std::string why;
    const auto json = ParseJson(text, why);
    if (!json || !json->is_object()) return Publication::Unknown;
    const auto current = ListDate(Text(*json, "currentDate"));
    if (!current) return Publication::Unknown;
    if (*current != today) return Publication::NoSession;
    // BSE trades the sessions NSE does: NSE's equity list stands for both.
    const std::string key = exchange == kFO ? "FO-UDIFF-BHAVCOPY-CSV" : "CM-UDIFF-BHAVCOPY-CSV";
    const auto files = json->find("CurrentDay");
    if (files == json->end() || !files->is_array()) return Publication::NotYet;
    for (const auto& f : *files)
        if (f.is_object() && Text(f, "fileKey") == key && ListDate(Text(f, "tradingDate")) == today)
            return Publication::Published;
    return Publication::NotYet;
}

Publication AskPublication(NseSite& site, int exchange, Date today, const std::string& replyFile) {
    if (!site.Fetch(DailyReportsAddress(exchange), replyFile)) {
        Remove(replyFile);
        return Publication::Unknown;
    }
    std::ifstream in(PathOf(replyFile), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    Remove(replyFile);
    return ReadDailyReports(text.str(), exchange, today);
}

}  // namespace ledrovo
