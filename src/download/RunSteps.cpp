#include "download/RunSteps.h"

#include "archive/ArchiveExtractor.h"
#include "base/Exchanges.h"
#include "base/Paths.h"
#include "convert/BseConverter.h"
#include "convert/CommonLayout.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "indices/IndexDownload.h"

namespace ledrovo {
namespace {
// The reasons the log gives for a date whose archive did not unpack.
StepResult Extracted(const ExtractResult& r) {
    if (r) return true;
    switch (r.error().kind) {
        case ExtractFailure::Kind::NotAnArchive:
            return {false, "not a ZIP archive"};
        case ExtractFailure::Kind::Damaged:
            return {false, "archive damaged"};
        case ExtractFailure::Kind::Refused:
            return {false, "archive unsafe: " + r.error().reason};
        case ExtractFailure::Kind::NoPassword:
            return {false, "archive protected by a password"};
        case ExtractFailure::Kind::MissingArchive:
            return {false, "archive missing"};
        case ExtractFailure::Kind::WriteFailed:
            return {false, r.error().reason};
    }
    return false;
}
}  // namespace

StepResult Converted(const Result<>& r) {
    if (r) return true;
    return {false, "conversion failed: " + r.error()};
}

ExchangeSteps::ExchangeSteps(const DownloadRequest& request, IFileTransfer& transfer, RunSinks& sinks)
    : m_request(request), m_transfer(transfer), m_sinks(sinks), m_site(transfer, sinks.watchdog, sinks.stop) {}

StepResult ExchangeSteps::Extract(const std::string& archive, const std::string& folder) {
    return Extracted(ExtractArchive(archive, folder, m_sinks.passwords));
}

StepResult ExchangeSteps::ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) {
    return Converted(ConvertNseDayFile(dayFile, d, withOpenInterest, m_request.convert));
}

StepResult ExchangeSteps::ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) {
    return Converted(ConvertBseDayFile(dayFile, importFile, d, m_request.convert));
}

StepResult ExchangeSteps::ConvertFo(const std::string& dayFile, Date d) {
    return Converted(ConvertFoDayFile(dayFile, d, m_request.dataFolder, m_request.convert));
}

StepResult ExchangeSteps::CommonToOldLayout(DayFileFormat format, const std::string& commonFile,
                                            const std::string& oldFile, Date d) {
    CommonFile kind = CommonFile::NseEquity;
    if (format == DayFileFormat::BseEquity)
        kind = CommonFile::BseEquity;
    else if (format == DayFileFormat::NseFo)
        kind = CommonFile::NseFo;
    else if (format != DayFileFormat::NseEquity)
        return {false, "no file for this exchange"};
    const Result<> r = ledrovo::CommonToOldLayout(commonFile, oldFile, kind, d);
    if (r) return true;
    return {false, "not the day's file: " + r.error()};
}

StepResult ExchangeSteps::ConvertFoUnits(const std::string& dayFile, Date d) {
    return Converted(ConvertFoUnitsDayFile(dayFile, d, m_request.dataFolder, m_request.convert));
}

bool ExchangeSteps::DownloadIndices() {
    const IndexRequest indices{m_request.exchange, m_request.dataFolder,   m_request.from,
                               m_request.to,       m_request.allowWeekend, m_request.indices};
    return ledrovo::DownloadIndices(indices, m_transfer, m_sinks.log, m_sinks.watchdog, m_sinks.stop,
                                    [this](Date d) { return m_unpublished.contains(d) || IsHoliday(d); });
}

bool ExchangeSteps::IsHoliday(Date d) {
    if (!m_calendar)
        m_calendar.emplace(m_request.dataFolder, m_request.exchange, m_sinks.today(),
                           HolidayListFetch(m_site, m_sinks.today()));
    return m_calendar->IsHoliday(d);
}

bool ExchangeSteps::TradesToday(Date today) {
    const Publication p = AskPublication(m_site, m_request.exchange, today, TempQuotesFilePath(m_request.dataFolder));
    return p == Publication::Published || p == Publication::NotYet;
}

std::string ExchangeSteps::NotYetListed(Date today) {
    // BSE publishes on its own time: NSE's list says nothing of it.
    if (Profile(m_request.exchange).dayFileReportKey.empty()) return {};
    const Publication p = AskPublication(m_site, m_request.exchange, today, TempQuotesFilePath(m_request.dataFolder));
    return p == Publication::NotYet ? "not in the exchange's daily reports yet" : "";
}

StepResult ExchangeSteps::FetchCorporateActions() {
    std::string why;
    if (ledrovo::FetchCorporateActions(m_site, m_request.dataFolder, m_request.from, m_request.to, m_sinks.today(),
                                       why))
        return true;
    return {false, why};
}

}  // namespace ledrovo
