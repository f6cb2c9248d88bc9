#pragma once
// The run's steps done by the real extraction, converters, index step and calendar.
#include <optional>
#include <set>

#include "calendar/TradingCalendar.h"
#include "convert/ConvertIO.h"
#include "download/RunDownload.h"

namespace ledrovo {

class ExchangeSteps : public IRunSteps {
public:
    // The lists, the index files and the corporate actions come from sources' sections; sources
    // outlives the steps.
    ExchangeSteps(const DownloadRequest& request, IFileTransfer& transfer, RunSinks& sinks, const SourceTable& sources);

    Result<> Extract(const std::string& archive, const std::string& folder) override;
    Result<> ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) override;
    Result<> ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) override;
    Result<> ConvertFo(const std::string& dayFile, Date d) override;
    Result<> CommonToOldLayout(DayFileFormat format, const std::string& commonFile, const std::string& oldFile,
                               Date d) override;
    Result<> ConvertFoUnits(const std::string& dayFile, Date d) override;
    Result<> CheckColumns(DayFileFormat format, SourceLayout layout, const std::string& file) override;
    Result<> DownloadIndices() override;
    // By the exchange's calendar: its holiday list of the year, kept in its data folder and asked for
    // through the run's transfer when missing or stale, and for today's weekend day in an unattended
    // run, the exchange's daily reports.
    DayStatus Classify(Date d) override;
    // By the exchange's daily-reports list (nse-daily-reports), asked each time.
    Listing DailyReportsEntry(std::string_view fileKey, Date d) override;
    void Unpublished(Date d) override { m_unpublished.insert(d); }
    // Through the site, like the holiday list.
    Result<> FetchCorporateActions() override;

private:
    TradingCalendar& Calendar();

    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    const SourceTable& m_sources;
    WatchedTransfer m_lists;  // the exchange's lists, each request under the watchdog
    IFileTransfer& m_transfer;
    std::optional<TradingCalendar> m_calendar;  // made when first needed
    std::set<Date> m_unpublished;               // days whose file did not come by the deadline
};

// A conversion's failure as the date's reason.
Result<> Converted(const Result<>& r);

}  // namespace ledrovo
