#include "download/RunSteps.h"

#include "adjust/CorporateActions.h"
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
    switch (r.outcome) {
        case ExtractOutcome::Ok:
            return true;
        case ExtractOutcome::NotAnArchive:
            return {false, "not a ZIP archive"};
        case ExtractOutcome::Damaged:
            return {false, "archive damaged"};
        case ExtractOutcome::Refused:
            return {false, "archive unsafe: " + r.reason};
        case ExtractOutcome::NoPassword:
            return {false, "archive protected by a password"};
        case ExtractOutcome::MissingArchive:
            return {false, "archive missing"};
        case ExtractOutcome::WriteFailed:
            return {false, r.reason};
    }
    return false;
}
}  // namespace

StepResult Converted(const ConvertResult& r) {
    if (r.ok) return true;
    return {false, "conversion failed: " + r.error};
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
    const ConvertResult r = ledrovo::CommonToOldLayout(commonFile, oldFile, kind, d);
    if (r.ok) return true;
    return {false, "not the day's file: " + r.error};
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
    // Each request through the site, under the run's watchdog and stop.
    class SiteTransfer : public IFileTransfer {
    public:
        SiteTransfer(NseSite& site, IFileTransfer& transfer) : m_site(site), m_transfer(transfer) {}
        bool Fetch(const std::string& address, const std::string& file) override { return m_site.Fetch(address, file); }
        void Abort() override { m_transfer.Abort(); }
        TransferFailure LastFailure() const override { return m_transfer.LastFailure(); }

    private:
        NseSite& m_site;
        IFileTransfer& m_transfer;
    } site(m_site, m_transfer);
    const Result<> fetched =
        ledrovo::FetchCorporateActions(site, m_request.dataFolder, m_request.from, m_request.to, m_sinks.today());
    if (fetched) return true;
    return {false, fetched.error()};
}

}  // namespace ledrovo
