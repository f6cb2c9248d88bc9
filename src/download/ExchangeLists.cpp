/*
 * Builds the addresses of the exchange's holiday and daily-reports lists from the table of
 * sources, then fetches them through FetchFirst. FetchFirst tries each candidate source in turn,
 * with a checker that tells a real list from any other reply. HolidayListFetch wraps this as the
 * calendar's fetch: the sources and today are kept in the closure, but the transfer is held by
 * reference, so it must outlive the returned function. AskDailyReports judges each reply with
 * ReadDailyReports and removes the reply's scratch file when done.
 */
#include "download/ExchangeLists.h"

#include <filesystem>
#include <optional>

#include "base/Exchanges.h"
#include "base/Json.h"
#include "base/Paths.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "transfer/FetchFirst.h"

namespace ledrovo {
namespace {

void Remove(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(PathOf(file), ec);
}

// A missing member or one that is not a string gives an empty text, so callers compare without
// checking the type.
std::string Text(const nlohmann::json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The entry of fileKey and trading date d in one of the list's arrays; none when it is not there.
std::optional<std::string> Entry(const nlohmann::json& list, const char* array, std::string_view fileKey, Date d) {
    const auto files = list.find(array);
    if (files == list.end() || !files->is_array()) return std::nullopt;
    for (const auto& f : *files) {
        if (!f.is_object() || Text(f, "fileKey") != fileKey || DateFromDayMonthName(Text(f, "tradingDate")) != d)
            continue;
        const std::string path = Text(f, "filePath"), name = Text(f, "fileActlName");
        // An entry with an empty path or name yields an empty address, which ReadDailyReports
        // passes over. A slash is added only when the path lacks one, so "/a" and "/a/" with
        // "f.zip" both give "/a/f.zip".
        return path.empty() || name.empty() ? std::string() : path + (path.back() == '/' ? "" : "/") + name;
    }
    return std::nullopt;
}

// A run asks the site's API with the transfer given, which ends a request by itself when stopped.
const StopToken kNoStop;

}  // namespace

std::string HolidayListAddress(const Source& source, int year, Date today) {
    AddressDates dates = DatesOf(today);
    dates.year = year;
    std::string address = AddressOf(source, dates);
    // With today in 2026 and year 2025, a source lacking {year} gets "&year=2025" appended. The
    // current year's address stays as the table gives it.
    if (!HasForm(source, "{year}") && year != Year(today)) address += "&year=" + std::to_string(year);
    return address;
}

TradingCalendar::Fetch HolidayListFetch(IFileTransfer& transfer, std::vector<Source> sources, Date today) {
    return [&transfer, sources = std::move(sources), today](int year, const std::string& replyFile) -> Result<> {
        std::vector<Candidate> candidates;
        for (const Source& s : sources)
            if (!s.IsDailyReports()) candidates.push_back({s.Label(), HolidayListAddress(s, year, today)});
        if (candidates.empty()) return Fail("no source of the holiday list in the table of sources");
        const FirstFile got = FetchFirst(
            transfer, candidates, replyFile,
            [year](const std::string& file) {
                const auto list = ParseHolidayList(ReadWholeFile(PathOf(file)), year);
                return list ? std::string() : list.error();
            },
            kNoStop);
        if (got.served) return Ok();
        return Fail(got.misses.empty() ? "stopped" : MissesText(got.misses));
    };
}

std::string DailyReportsAddress(const Source& source, Exchange exchange) {
    AddressDates dates;
    dates.key = std::string(Profile(exchange).dailyReports);
    return AddressOf(source, dates);
}

Listing ReadDailyReports(std::string_view text, std::string_view fileKey, Date d, Date today) {
    using S = Listing::State;
    const auto json = ParseJson(text);
    // Anything but a JSON object, or one without a readable currentDate, gives the default
    // Listing, whose state is Unknown.
    if (!json || !json->is_object()) return {};
    const auto current = DateFromDayMonthName(Text(*json, "currentDate"));
    if (!current) return {};
    // CurrentDay is searched before PreviousDay. An entry found with an empty address is passed
    // over, so the search goes on to the next array. An empty fileKey skips both searches.
    if (!fileKey.empty())
        for (const char* array : {"CurrentDay", "PreviousDay"})
            if (auto address = Entry(*json, array, fileKey, d); address && !address->empty())
                return {S::Listed, std::move(*address)};
    // Only today can be NotYet or NoSession: a currentDate equal to today means the exchange
    // trades today but has not listed the file yet.
    if (d != today) return {S::NotListed, {}};
    return {*current == today ? S::NotYet : S::NoSession, {}};
}

Listing AskDailyReports(IFileTransfer& transfer, const std::vector<Source>& sources, Exchange exchange,
                        std::string_view fileKey, Date d, Date today, const std::string& replyFile) {
    std::vector<Candidate> candidates;
    for (const Source& s : sources)
        if (!s.IsDailyReports()) candidates.push_back({s.Label(), DailyReportsAddress(s, exchange)});
    Listing listing;
    FetchFirst(
        transfer, candidates, replyFile,
        [&](const std::string& file) {
            listing = ReadDailyReports(ReadWholeFile(PathOf(file)), fileKey, d, today);
            // A reply read as Unknown is refused with a reason, so a page or error reply does not
            // count as the list. listing keeps what the last reply read gave, and stays Unknown
            // when none was read.
            return listing.state == Listing::State::Unknown ? std::string("not the daily-reports list") : std::string();
        },
        kNoStop);
    // The scratch file is removed whatever the outcome.
    Remove(replyFile);
    return listing;
}

}  // namespace ledrovo
