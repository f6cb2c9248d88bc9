#include "download/ExchangeRunSteps.h"

#include "app/modLedrovo.h"
#include "convert/BseConvert.h"
#include "convert/CommonLayout.h"
#include "convert/FoConvert.h"
#include "convert/NseConvert.h"
#include "download/unzip/modUnzip.h"
#include "indices/IndexCloseAll.h"
#include "indices/IndexDownload.h"

namespace ledrovo {

ExchangeRunSteps::ExchangeRunSteps(IFileTransfer& transfer, IProgressLog& log, IWatchdog& watchdog,
                                   const IMainControls& controls, std::function<IndexSelection()> indices)
    : m_transfer(transfer), m_log(log), m_watchdog(watchdog), m_controls(controls), m_indices(std::move(indices)) {}

bool ExchangeRunSteps::Extract(const std::string& archive, const std::string& folder) {
    return static_cast<bool>(modUnzip::ExtractArchive(archive, folder));
}

bool ExchangeRunSteps::FilterData(const std::string& dayFile, Date d, bool oiFlag) {
    return ledrovo::FilterData(dayFile, d, oiFlag, m_controls).ok;
}

bool ExchangeRunSteps::FilterBSEData(const std::string& csv, const std::string& importFile, Date d) {
    return ledrovo::FilterBSEData(csv, importFile, d, m_controls).ok;
}

bool ExchangeRunSteps::FilterData1(const std::string& csv, Date d) {
    return ledrovo::FilterData1(csv, d, modLedrovo::gDataFolder[modLedrovo::kFO], m_controls).ok;
}

bool ExchangeRunSteps::CommonToOldLayout(int exchange, const std::string& commonFile, const std::string& oldFile,
                                         Date d) {
    CommonFile kind = CommonFile::NseEquity;
    if (exchange == modLedrovo::kBSE)
        kind = CommonFile::BseEquity;
    else if (exchange == modLedrovo::kFO)
        kind = CommonFile::NseFo;
    else if (exchange != modLedrovo::kNSE)
        return false;
    return ledrovo::CommonToOldLayout(commonFile, oldFile, kind, d).ok;
}

bool ExchangeRunSteps::FilterFoUnits(const std::string& csv, Date d) {
    return ledrovo::FilterFoUnits(csv, d, modLedrovo::gDataFolder[modLedrovo::kFO], m_controls).ok;
}

bool ExchangeRunSteps::DownloadIndices(Date, Date) {
    const int exchange = modLedrovo::gExchange;
    const std::string folder = modLedrovo::IsExchange(exchange) ? modLedrovo::gDataFolder[exchange] : std::string();
    const IndexSelection indices = m_indices ? m_indices() : IndexSelection{};
    // NSE falls back on the daily index closing files where the history service does not answer.
    if (exchange == modLedrovo::kNSE)
        return DownloadNseIndices(m_transfer, m_log, m_watchdog, m_controls, indices, folder);
    return ledrovo::DownloadIndices(m_transfer, m_log, m_watchdog, m_controls, indices, exchange, folder);
}

}  // namespace ledrovo
