#include "download/RunSteps.h"

#include "archive/ArchiveExtractor.h"
#include "base/Exchanges.h"
#include "convert/BseConverter.h"
#include "convert/CommonLayout.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "download/HolidayFetch.h"
#include "indices/IndexDownload.h"

namespace ledrovo {

ExchangeSteps::ExchangeSteps(const DownloadRequest& request, IFileTransfer& transfer, RunSinks& sinks)
    : m_request(request), m_transfer(transfer), m_sinks(sinks) {}

bool ExchangeSteps::Extract(const std::string& archive, const std::string& folder) {
    return static_cast<bool>(ExtractArchive(archive, folder, m_sinks.passwords));
}

bool ExchangeSteps::ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) {
    return ConvertNseDayFile(dayFile, d, withOpenInterest, m_request.convert).ok;
}

bool ExchangeSteps::ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) {
    return ConvertBseDayFile(dayFile, importFile, d, m_request.convert).ok;
}

bool ExchangeSteps::ConvertFo(const std::string& dayFile, Date d) {
    return ConvertFoDayFile(dayFile, d, m_request.dataFolder, m_request.convert).ok;
}

bool ExchangeSteps::CommonToOldLayout(int exchange, const std::string& commonFile, const std::string& oldFile,
                                      Date d) {
    CommonFile kind = CommonFile::NseEquity;
    if (exchange == kBSE)
        kind = CommonFile::BseEquity;
    else if (exchange == kFO)
        kind = CommonFile::NseFo;
    else if (exchange != kNSE)
        return false;
    return ledrovo::CommonToOldLayout(commonFile, oldFile, kind, d).ok;
}

bool ExchangeSteps::ConvertFoUnits(const std::string& dayFile, Date d) {
    return ConvertFoUnitsDayFile(dayFile, d, m_request.dataFolder, m_request.convert).ok;
}

bool ExchangeSteps::DownloadIndices() {
    const IndexRequest indices{m_request.exchange, m_request.dataFolder, m_request.from, m_request.to,
                               m_request.allowWeekend, m_request.indices};
    return ledrovo::DownloadIndices(indices, m_transfer, m_sinks.log, m_sinks.watchdog, m_sinks.stop,
                                    [this](Date d) { return IsHoliday(d); });
}

bool ExchangeSteps::IsHoliday(Date d) {
    if (!m_calendar)
        m_calendar.emplace(m_request.dataFolder, m_request.exchange, m_sinks.today(),
                           HolidayListFetch(m_transfer, m_sinks.watchdog, m_sinks.stop, m_sinks.today()));
    return m_calendar->IsHoliday(d);
}

}  // namespace ledrovo
