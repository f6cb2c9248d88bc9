#pragma once
// The run's steps done by the real extraction, converters, index step and calendar.
#include <optional>
#include <set>

#include "adjust/DayHistory.h"
#include "calendar/TradingCalendar.h"
#include "convert/ConvertIO.h"
#include "download/RunDownload.h"

namespace ledrovo {

class ExchangeSteps : public IRunSteps {
public:
    // The lists, the index files and the corporate actions come from sources' sections; sources
    // outlives the steps. With a ledger, the equity day files converted are kept in it (DayHistory),
    // and the file of the session before the range can be asked for again.
    ExchangeSteps(const DownloadRequest& request, IFileTransfer& transfer, RunSinks& sinks, const SourceTable& sources,
                  Ledger* ledger = nullptr);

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
    // The exchange's list (NSE), at most once a day.
    Result<> FetchSymbolChanges() override;
    // By the calendar and the ledger.
    std::optional<KeptDayFile> KeptFileBefore(Date d) override;

private:
    TradingCalendar& Calendar();
    // The session before d by the calendar, within a month.
    std::optional<Date> PreviousSession(Date d);
    // The rows of d's file go to the history, when it is kept, room made from the file's size;
    // returns where they go.
    IDayRows* Rows(Date d, const std::string& dayFile);
    // The history kept of d's file once its conversion came to r.
    Result<> Kept(const Result<>& r);

    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    const SourceTable& m_sources;
    WatchedTransfer m_lists;  // the exchange's lists, each request under the watchdog
    IFileTransfer& m_transfer;
    std::optional<TradingCalendar> m_calendar;  // made when first needed
    std::set<Date> m_unpublished;               // days whose file did not come by the deadline
    Ledger* m_ledger;
    std::optional<DayHistory> m_history;  // with a ledger, for an exchange whose closes are kept
};

// A conversion's failure as the date's reason.
Result<> Converted(const Result<>& r);

}  // namespace ledrovo
