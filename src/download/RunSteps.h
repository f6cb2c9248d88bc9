#pragma once
// The run's steps done by the real extraction, converters, index step and holiday list.
#include <optional>

#include "calendar/TradingCalendar.h"
#include "download/RunDownload.h"

namespace ledrovo {

class ExchangeSteps : public IRunSteps {
public:
    ExchangeSteps(const DownloadRequest& request, IFileTransfer& transfer, RunSinks& sinks);

    bool Extract(const std::string& archive, const std::string& folder) override;
    bool ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) override;
    bool ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) override;
    bool ConvertFo(const std::string& dayFile, Date d) override;
    bool CommonToOldLayout(int exchange, const std::string& commonFile, const std::string& oldFile, Date d) override;
    bool ConvertFoUnits(const std::string& dayFile, Date d) override;
    bool DownloadIndices() override;
    // By the exchange's holiday list of the year, kept in its data folder and asked for through the
    // run's transfer when missing or stale.
    bool IsHoliday(Date d) override;

private:
    const DownloadRequest& m_request;
    IFileTransfer& m_transfer;
    RunSinks& m_sinks;
    std::optional<TradingCalendar> m_calendar;  // made when first needed
};

}  // namespace ledrovo
