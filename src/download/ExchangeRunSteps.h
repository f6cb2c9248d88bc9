#pragma once
// The run's steps done by the real extraction, converters and index download.
#include <functional>
#include <optional>

#include "base/RunState.h"
#include "base/TradingCalendar.h"
#include "download/RunDownload.h"
#include "indices/IndexList.h"

namespace ledrovo {

class ExchangeRunSteps : public IRunSteps {
public:
    ExchangeRunSteps(RunState& run, IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                     const IMainControls& controls, std::function<IndexSelection()> indices);

    bool Extract(const std::string& archive, const std::string& folder) override;
    bool FilterData(const std::string& dayFile, Date d, bool oiFlag) override;
    bool FilterBSEData(const std::string& csv, const std::string& importFile, Date d) override;
    bool FilterData1(const std::string& csv, Date d) override;
    bool CommonToOldLayout(int exchange, const std::string& commonFile, const std::string& oldFile, Date d) override;
    bool FilterFoUnits(const std::string& csv, Date d) override;
    bool DownloadIndices(Date from, Date to) override;
    // By the exchange's holiday list of the year, kept in its data folder and asked for through the
    // run's transfer when missing or stale.
    bool IsHoliday(Date d) override;

private:
    RunState& m_run;
    IFileTransfer& m_transfer;
    IProgressLog& m_log;
    IWatchdog& m_watchdog;
    const IMainControls& m_controls;
    std::function<IndexSelection()> m_indices;
    std::optional<TradingCalendar> m_calendar;  // of the exchange selected when first needed
};

}  // namespace ledrovo
