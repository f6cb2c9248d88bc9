#pragma once
// The run's steps done by the real extraction, converters, index step and calendar.
#include <optional>
#include <set>

#include "calendar/TradingCalendar.h"
#include "download/NseSite.h"
#include "download/RunDownload.h"

namespace ledrovo {

class ExchangeSteps : public IRunSteps {
public:
    ExchangeSteps(const DownloadRequest& request, IFileTransfer& transfer, RunSinks& sinks);

    StepResult Extract(const std::string& archive, const std::string& folder) override;
    StepResult ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) override;
    StepResult ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) override;
    StepResult ConvertFo(const std::string& dayFile, Date d) override;
    StepResult CommonToOldLayout(DayFileFormat format, const std::string& commonFile, const std::string& oldFile,
                                 Date d) override;
    StepResult ConvertFoUnits(const std::string& dayFile, Date d) override;
    bool DownloadIndices() override;
    // By the exchange's holiday list of the year, kept in its data folder and asked for through the
    // run's transfer when missing or stale.
    bool IsHoliday(Date d) override;
    // By the exchange's daily reports: today's list shows a session (published or still to come).
    bool TradesToday(Date today) override;
    // NSE and F&O: by the exchange's daily reports, which list each of today's files once published.
    std::string NotYetListed(Date today) override;
    void Unpublished(Date d) override { m_unpublished.insert(d); }
    // Through the site, like the holiday list.
    StepResult FetchCorporateActions() override;

private:
    const DownloadRequest& m_request;
    IFileTransfer& m_transfer;
    RunSinks& m_sinks;
    NseSite m_site;
    std::optional<TradingCalendar> m_calendar;  // made when first needed
    std::set<Date> m_unpublished;               // days whose file did not come by the deadline
};

// A conversion's failure as the date's reason.
StepResult Converted(const Result<>& r);

}  // namespace ledrovo
