/*
 * Wraps the run's transfer for NSE's site API and builds three things on it: the holiday-list
 * fetch, the daily-reports publication check and the monthly corporate-actions download. Every
 * request passes through Get, which honours the stop token, clears the address's URL cache entry
 * and arms the watchdog around the transfer. AskPublication and FetchCorporateActions fetch into
 * scratch files and remove them after reading. FetchCorporateActions keeps one file per calendar
 * month in the data folder and fetches a month again unless its kept list postdates the month.
 */
#include "download/NseSite.h"

#include <filesystem>

#include "adjust/CorporateActions.h"
#include "base/Exchanges.h"
#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "platform/System.h"

namespace ledrovo {
namespace {

void Remove(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(PathOf(file), ec);
}

std::string Text(const nlohmann::json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool NseSite::Get(const std::string& address, const std::string& file) {
    // A stop refuses the request without touching the transfer, so callers see an ordinary
    // failure.
    if (m_stop.StopRequested()) return false;
    platform::DeleteUrlCacheEntry(address);
    m_watchdog.Arm();
    const bool ok = m_transfer.Fetch(address, file);
    m_watchdog.Disarm();
    return ok;
}

bool NseSite::Fetch(const std::string& address, const std::string& file) {
    return Get(address, file);
}

std::string HolidayListAddress(int year, Date today) {
    std::string address = std::string(kSiteAddress) + "api/holiday-master?type=trading";
    if (year != Year(today)) address += "&year=" + std::to_string(year);
    return address;
}

TradingCalendar::Fetch HolidayListFetch(NseSite& site, Date today) {
    // The site is held by reference, so it must outlive the returned fetch.
    return [&site, today](int year, const std::string& replyFile) {
        return site.Fetch(HolidayListAddress(year, today), replyFile);
    };
}

std::string DailyReportsAddress(Exchange exchange) {
    return std::string(kSiteAddress) + "api/daily-reports?key=" + std::string(Profile(exchange).dailyReports);
}

Publication ReadDailyReports(std::string_view text, Exchange exchange, Date today) {
    const auto json = ParseJson(text);
    if (!json || !json->is_object()) return Publication::Unknown;
    const auto current = DateFromDayMonthName(Text(*json, "currentDate"));
    if (!current) return Publication::Unknown;
    // A list dated other than today means no session today. Only a list of today goes on to the
    // CurrentDay search.
    if (*current != today) return Publication::NoSession;
    // BSE trades the sessions NSE does: NSE's equity list stands for both.
    // BSE's day file is not listed: NSE's equity file's entry stands for it.
    const std::string_view key = Profile(exchange).dayFileReportKey.empty() ? Profile(Exchange::NSE).dayFileReportKey
                                                                            : Profile(exchange).dayFileReportKey;
    const auto files = json->find("CurrentDay");
    // A list of today with no CurrentDay array, or with no entry of the key dated today, counts as
    // not yet published.
    if (files == json->end() || !files->is_array()) return Publication::NotYet;
    for (const auto& f : *files)
        if (f.is_object() && Text(f, "fileKey") == key && DateFromDayMonthName(Text(f, "tradingDate")) == today)
            return Publication::Published;
    return Publication::NotYet;
}

Publication AskPublication(NseSite& site, Exchange exchange, Date today, const std::string& replyFile) {
    // A failed fetch gives Unknown. The scratch file is removed on both paths before any text is
    // judged.
    if (!site.Fetch(DailyReportsAddress(exchange), replyFile)) {
        Remove(replyFile);
        return Publication::Unknown;
    }
    const std::string text = ReadWholeFile(PathOf(replyFile));
    Remove(replyFile);
    return ReadDailyReports(text, exchange, today);
}

std::string CorporateActionsAddress(Date from, Date to) {
    // Dates go as day-month-year with dashes: 1 July 2024 becomes 01-07-2024.
    return std::string(kSiteAddress) +
           "api/corporates-corporateActions?index=equities&from_date=" + FormatDate(from, "dd-mm-yyyy") +
           "&to_date=" + FormatDate(to, "dd-mm-yyyy");
}

bool FetchCorporateActions(NseSite& site, const std::string& dataFolder, Date from, Date to, Date today,
                           std::string& why) {
    using namespace std::chrono;
    const year_month_day first{from}, last{to};
    // Walks whole calendar months. From 15 June to 3 August 2024 it asks June, July and August,
    // each from its 1st to its last day, so the kept files cover more than the range.
    for (auto month = first.year() / first.month(); month <= last.year() / last.month(); month += months{1}) {
        const Date start = sys_days{month / 1}, end = sys_days{month / std::chrono::last};
        const std::string kept = CorporateActionsPath(dataFolder, int(month.year()), int(unsigned(month.month())));
        // A list fetched after its month ended holds every action of the month.
        if (const auto fetched = FetchedOn(ReadWholeFile(PathOf(kept))); fetched && *fetched > end) continue;
        // The reply goes to a temporary name beside the kept file, so a failed or unreadable reply
        // never overwrites the kept list.
        const std::string reply = TextOf(TemporaryNameBeside(PathOf(kept)));
        if (!site.Fetch(CorporateActionsAddress(start, end), reply)) {
            Remove(reply);
            // The first month that fails ends the walk with the transfer's last failure as the
            // reason. Months already written stay written.
            why = site.Transfer().LastFailure().Text();
            return false;
        }
        const std::string text = ReadWholeFile(PathOf(reply));
        Remove(reply);
        const auto list = ReadCorporateActions(text, why);
        // Both the parse and KeptCorporateActions must succeed. When the parse gives no reason,
        // the message quotes the reply's first 60 characters.
        const auto keep = list ? KeptCorporateActions(text, today) : std::nullopt;
        if (!keep) {
            why = "not a list of corporate actions: " + (why.empty() ? text.substr(0, 60) : why);
            return false;
        }
        if (!ReplaceFileWith(PathOf(kept), *keep)) {
            why = "cannot write " + kept;
            return false;
        }
    }
    return true;
}

}  // namespace ledrovo
