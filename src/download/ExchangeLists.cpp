#include "download/ExchangeLists.h"

#include <filesystem>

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

std::string HolidayListAddress(int year, Date today) {
    std::string address = std::string(kSiteAddress) + "api/holiday-master?type=trading";
    if (year != Year(today)) address += "&year=" + std::to_string(year);
    return address;
}

TradingCalendar::Fetch HolidayListFetch(IFileTransfer& transfer, Date today) {
    return [&transfer, today](int year, const std::string& replyFile) -> Result<> {
        if (const FetchResult r = transfer.Fetch(HolidayListAddress(year, today), replyFile); !r)
            return Fail(r.error().Text());
        return Ok();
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
    if (*current != today) return Publication::NoSession;
    // BSE trades the sessions NSE does: NSE's equity list stands for both.
    // BSE's day file is not listed: NSE's equity file's entry stands for it.
    const std::string_view key = Profile(exchange).dayFileReportKey.empty() ? Profile(Exchange::NSE).dayFileReportKey
                                                                            : Profile(exchange).dayFileReportKey;
    const auto files = json->find("CurrentDay");
    if (files == json->end() || !files->is_array()) return Publication::NotYet;
    for (const auto& f : *files)
        if (f.is_object() && Text(f, "fileKey") == key && DateFromDayMonthName(Text(f, "tradingDate")) == today)
            return Publication::Published;
    return Publication::NotYet;
}

Publication AskPublication(IFileTransfer& transfer, Exchange exchange, Date today, const std::string& replyFile) {
    if (!transfer.Fetch(DailyReportsAddress(exchange), replyFile)) {
        Remove(replyFile);
        return Publication::Unknown;
    }
    const std::string text = ReadWholeFile(PathOf(replyFile));
    Remove(replyFile);
    return ReadDailyReports(text, exchange, today);
}

}  // namespace ledrovo
