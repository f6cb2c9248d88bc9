/*
 * Implements the run's steps for the real exchanges by forwarding each one to the unzip, converter
 * or index-download function of the same purpose, reducing its result to a bool. Each converting
 * step reads the main window's filter and output choices at the moment it runs. The holiday
 * calendar is built lazily on the first IsHoliday call and then reused. The index download also
 * asks holidays through IsHoliday, so it shares that calendar.
 */
#include "download/ExchangeRunSteps.h"

#include "base/Exchanges.h"
#include "convert/BseConvert.h"
#include "convert/CommonLayout.h"
#include "convert/FoConvert.h"
#include "convert/NseConvert.h"
#include "download/HolidayFetch.h"
#include "download/unzip/modUnzip.h"
#include "indices/IndexDownload.h"

namespace ledrovo {
namespace {
// The main window's choices as they stand when a date's conversion starts.
ConvertOptions OptionsOf(const IMainControls& c) {
    // The options are read afresh on each call, so a control changed during a run applies to the
    // dates converted after the change.
    ConvertOptions o;
    o.filterAll = c.FilterSelected(kFilterAll);
    o.filterEQ = c.FilterSelected(kFilterEQ);
    o.filterBE = c.FilterSelected(kFilterBE);
    o.codeAsSymbol = c.ScriptName();
    o.optionData = c.OptionData();
    o.createMetastock = c.CreateMetastock();
    return o;
}
}  // namespace

ExchangeRunSteps::ExchangeRunSteps(RunState& run, IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                                   const IMainControls& controls, std::function<IndexSelection()> indices)
    : m_run(run),
      m_transfer(transfer),
      m_log(log),
      m_watchdog(watchdog),
      m_controls(controls),
      m_indices(std::move(indices)) {}

bool ExchangeRunSteps::Extract(const std::string& archive, const std::string& folder) {
    return static_cast<bool>(modUnzip::ExtractArchive(m_run, archive, folder));
}

bool ExchangeRunSteps::FilterData(const std::string& dayFile, Date d, bool oiFlag) {
    return ledrovo::FilterData(dayFile, d, oiFlag, OptionsOf(m_controls)).ok;
}

bool ExchangeRunSteps::FilterBSEData(const std::string& csv, const std::string& importFile, Date d) {
    return ledrovo::FilterBSEData(csv, importFile, d, OptionsOf(m_controls)).ok;
}

bool ExchangeRunSteps::FilterData1(const std::string& csv, Date d) {
    // The F&O steps always use the F&O data folder, whatever exchange the run has selected.
    return ledrovo::FilterData1(csv, d, m_run.gDataFolder[kFO], OptionsOf(m_controls)).ok;
}

bool ExchangeRunSteps::CommonToOldLayout(int exchange, const std::string& commonFile, const std::string& oldFile,
                                         Date d) {
    // The int exchange is mapped to the layout to read, with NSE keeping the default. Any value
    // other than NSE, BSE or F&O fails without converting.
    CommonFile kind = CommonFile::NseEquity;
    if (exchange == kBSE)
        kind = CommonFile::BseEquity;
    else if (exchange == kFO)
        kind = CommonFile::NseFo;
    else if (exchange != kNSE)
        return false;
    return ledrovo::CommonToOldLayout(commonFile, oldFile, kind, d).ok;
}

bool ExchangeRunSteps::FilterFoUnits(const std::string& csv, Date d) {
    return ledrovo::FilterFoUnits(csv, d, m_run.gDataFolder[kFO], OptionsOf(m_controls)).ok;
}

bool ExchangeRunSteps::DownloadIndices(Date, Date) {
    const int exchange = m_run.gExchange;
    // The IsExchange check keeps a value outside the exchanges from indexing gDataFolder; such a
    // value gives an empty folder instead.
    const std::string folder = IsExchange(exchange) ? m_run.gDataFolder[static_cast<size_t>(exchange)] : std::string();
    // Without a selection provider, the index download runs with an empty selection.
    const IndexSelection indices = m_indices ? m_indices() : IndexSelection{};
    return ledrovo::DownloadIndices(m_run, m_transfer, m_log, m_watchdog, m_controls, indices, exchange, folder,
                                    [this](Date d) { return IsHoliday(d); });
}

bool ExchangeRunSteps::IsHoliday(Date d) {
    // The calendar is built once. Later changes to gExchange do not rebuild it, so it stays the
    // calendar of the exchange selected at the first call.
    if (!m_calendar) {
        const int exchange = m_run.gExchange;
        const std::string folder =
            IsExchange(exchange) ? m_run.gDataFolder[static_cast<size_t>(exchange)] : std::string();
        m_calendar.emplace(folder, exchange, m_run.Today(), HolidayListFetch(m_run, m_transfer, m_watchdog));
    }
    return m_calendar->IsHoliday(d);
}

}  // namespace ledrovo
