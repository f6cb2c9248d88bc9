/*
 * Carries out a run's steps with the real archive extractor, converters, index download and
 * exchange calendar, all working on the request's data folder. Failures from extraction and
 * conversion are rewritten into the reason the log gives the date. The calendar is made on first
 * use and serves classification, the index-day filter, the previous-session lookup and the
 * kept-file lookup. With a ledger, equity conversions feed their rows to a DayHistory, which is
 * told when each conversion succeeded.
 */
#include "download/RunSteps.h"

#include <algorithm>
#include <filesystem>

#include "adjust/CorporateActions.h"
#include "adjust/SymbolChanges.h"
#include "archive/ArchiveExtractor.h"
#include "base/Exchanges.h"
#include "base/Paths.h"
#include "base/SourceSections.h"
#include "convert/BseConverter.h"
#include "convert/CommonLayout.h"
#include "convert/DayFileColumns.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "download/ExchangeLists.h"
#include "indices/IndexDownload.h"

namespace ledrovo {
namespace {
// The reasons the log gives for a date whose archive did not unpack.
Result<> Extracted(const ExtractResult& r) {
    // Each failure kind gets its own reason, and only Refused and WriteFailed carry the
    // extractor's own text.
    if (r) return Ok();
    switch (r.error().kind) {
        case ExtractFailure::Kind::NotAnArchive:
            return Fail("not a ZIP archive");
        case ExtractFailure::Kind::Damaged:
            return Fail("archive damaged");
        case ExtractFailure::Kind::Refused:
            return Fail("archive unsafe: " + r.error().reason);
        case ExtractFailure::Kind::NoPassword:
            return Fail("archive protected by a password");
        case ExtractFailure::Kind::MissingArchive:
            return Fail("archive missing");
        case ExtractFailure::Kind::WriteFailed:
            return Fail(r.error().reason);
    }
    // Reached only by a kind value outside the listed cases, which is reported as damage.
    return Fail("archive damaged");
}
}  // namespace

// Keeps success as it is and prefixes a failure's text, so a converter's "bad row" becomes
// "conversion failed: bad row".
Result<> Converted(const Result<>& r) {
    if (r) return Ok();
    return Fail("conversion failed: " + r.error());
}

ExchangeSteps::ExchangeSteps(const DownloadRequest& request, IFileTransfer& transfer, RunSinks& sinks,
                             const SourceTable& sources, Ledger* ledger)
    : m_request(request),
      m_sinks(sinks),
      m_sources(sources),
      m_lists(transfer, sinks.watchdog, sinks.stop),
      m_transfer(transfer),
      m_ledger(ledger) {
    // The history exists only when a ledger is given and DayHistory keeps this exchange; otherwise
    // Rows returns null and Kept passes results through. Its previous-session function calls back
    // into this object, so the calendar is built lazily at the first question.
    if (ledger && DayHistory::Keeps(request.exchange))
        m_history.emplace(
            DayHistory::Setup{request.exchange, request.dataFolder, request.adjustHistory, request.followRenames},
            *ledger, sinks.events, [this](Date d) { return PreviousSession(d); });
}

std::optional<Date> ExchangeSteps::PreviousSession(Date d) {
    constexpr int kLongestBreak = 31;
    // Steps back one day at a time for at most 31 days. For a Monday with an ordinary weekend,
    // back 1 and 2 are weekend days and back 3 gives the Friday. A stretch of 31 days with no
    // session gives nullopt.
    for (int back = 1; back <= kLongestBreak; ++back) {
        const Date day = d - std::chrono::days{back};
        // The first Classify makes the calendar, which may fetch the holiday list.
        if (Calendar().Classify(day).IsSession()) return day;
    }
    return std::nullopt;
}

IDayRows* ExchangeSteps::Rows(Date d, const std::string& dayFile) {
    if (!m_history) return nullptr;
    std::error_code ec;
    // When the size cannot be read, 0 is passed to Begin as its hint for room, and the conversion
    // still runs.
    const std::uintmax_t size = std::filesystem::file_size(PathOf(dayFile), ec);
    // Begin for d is called before the converter gets the pointer, so the history has started that
    // date before any row reaches it.
    m_history->Begin(d, ec ? 0 : size);
    return &*m_history;
}

Result<> ExchangeSteps::Kept(const Result<>& r) {
    // Only a successful conversion is marked Converted; a failed one leaves that mark unset and
    // the result is returned unchanged.
    if (r && m_history) m_history->Converted();
    return r;
}

Result<> ExchangeSteps::Extract(const std::string& archive, const std::string& folder) {
    return Extracted(ExtractArchive(archive, folder, m_sinks.passwords));
}

Result<> ExchangeSteps::ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) {
    // Rows must be asked before the conversion so the history has begun d; with no history the
    // converter gets null.
    IDayRows* rows = Rows(d, dayFile);
    return Kept(Converted(ConvertNseDayFile(dayFile, d, withOpenInterest, m_request.convert, rows)));
}

Result<> ExchangeSteps::ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) {
    IDayRows* rows = Rows(d, dayFile);
    return Kept(Converted(ConvertBseDayFile(dayFile, importFile, d, m_request.convert, rows)));
}

// F&O conversions skip Rows and Kept, so nothing of them reaches the history.
Result<> ExchangeSteps::ConvertFo(const std::string& dayFile, Date d) {
    return Converted(ConvertFoDayFile(dayFile, d, m_request.dataFolder, m_request.convert));
}

Result<> ExchangeSteps::CommonToOldLayout(DayFileFormat format, const std::string& commonFile,
                                          const std::string& oldFile, Date d) {
    // NseEquity is the default, BseEquity and NseFo pick their own kind, and any other format
    // fails before anything is read or written.
    CommonFile kind = CommonFile::NseEquity;
    if (format == DayFileFormat::BseEquity)
        kind = CommonFile::BseEquity;
    else if (format == DayFileFormat::NseFo)
        kind = CommonFile::NseFo;
    else if (format != DayFileFormat::NseEquity)
        return Fail("no file for this exchange");
    const Result<> r = ledrovo::CommonToOldLayout(commonFile, oldFile, kind, d);
    if (r) return Ok();
    // A refusal from the rewrite is reported as the file not being the day's file.
    return Fail("not the day's file: " + r.error());
}

Result<> ExchangeSteps::ConvertFoUnits(const std::string& dayFile, Date d) {
    return Converted(ConvertFoUnitsDayFile(dayFile, d, m_request.dataFolder, m_request.convert));
}

Result<> ExchangeSteps::CheckColumns(DayFileFormat format, SourceLayout layout, const std::string& file) {
    // The flag tells the column check whether the header is in the common layout.
    return CheckDayFileColumns(file, format, layout == SourceLayout::Common);
}

Result<> ExchangeSteps::DownloadIndices() {
    // The index sources are the section named by the exchange's profile.
    const IndexRequest indices{m_request.exchange, m_request.dataFolder,
                               m_request.from,     m_request.to,
                               m_request.indices,  m_sources.Section(Profile(m_request.exchange).indexSection)};
    // The days with an index file: the sessions whose day file was not late, and Saturdays and Sundays
    // when they are allowed.
    return ledrovo::DownloadIndices(
        indices, m_transfer, m_sinks.events, m_sinks.watchdog, m_sinks.stop, [this](Date d) {
            // A run of listed dates fetches their index files alone.
            if (!m_request.dates.empty() &&
                std::find(m_request.dates.begin(), m_request.dates.end(), d) == m_request.dates.end())
                return false;
            // Listed dates are filtered first, so a date outside the list is skipped without
            // classifying it.
            const DayStatus day = Calendar().Classify(d);
            // A weekend day follows allowWeekend alone. Any other day must be a session not marked
            // by Unpublished, so Unpublished has to be called for a late day before
            // DownloadIndices runs.
            if (day.kind == DayKind::Weekend) return m_request.allowWeekend;
            return day.IsSession() && !m_unpublished.contains(d);
        });
}

TradingCalendar& ExchangeSteps::Calendar() {
    // Made once, so the today read here is the one the holiday fetch uses for the rest of the run.
    if (!m_calendar) {
        const Date today = m_sinks.today();
        // Whether a Saturday or Sunday that nobody announced is a session: an unattended run asks the
        // exchange's daily reports for today.
        TradingCalendar::WeekendSession weekendSession;
        // Only an unattended run that does not allow weekends asks the daily-reports list about an
        // unannounced weekend day; otherwise weekendSession stays empty.
        if (m_request.unattended && !m_request.allowWeekend)
            weekendSession = [this](Date day) {
                const Listing l =
                    AskDailyReports(m_lists, m_sources.Section(section::kNseDailyReports), m_request.exchange, "", day,
                                    day, TempQuotesFilePath(m_request.dataFolder));
                // The day counts as a session when the list's answer for it, asked with an empty
                // file key, is NotYet.
                return l.state == Listing::State::NotYet;
            };
        m_calendar.emplace(m_request.dataFolder, m_request.exchange, today,
                           HolidayListFetch(m_lists, m_sources.Section(section::kNseHolidays), today),
                           std::move(weekendSession));
    }
    return *m_calendar;
}

DayStatus ExchangeSteps::Classify(Date d) {
    return Calendar().Classify(d);
}

Listing ExchangeSteps::DailyReportsEntry(std::string_view fileKey, Date d) {
    // Not cached: each call asks again with today read afresh, so a list that changes while a run
    // waits for today's file is seen.
    return AskDailyReports(m_lists, m_sources.Section(section::kNseDailyReports), m_request.exchange, fileKey, d,
                           m_sinks.today(), TempQuotesFilePath(m_request.dataFolder));
}

Result<> ExchangeSteps::FetchCorporateActions() {
    return ledrovo::FetchCorporateActions(m_lists, m_sources.Section(section::kNseCorporateActions),
                                          m_request.dataFolder, m_request.from, m_request.to, m_sinks.today());
}

Result<> ExchangeSteps::FetchSymbolChanges() {
    // An exchange whose renames are not followed gets Ok without any request.
    if (!DayHistory::FollowsRenames(m_request.exchange)) return Ok();
    return ledrovo::FetchSymbolChanges(m_lists, m_sources.Section(section::kNseSymbolChanges), m_request.dataFolder,
                                       m_sinks.today());
}

std::optional<KeptDayFile> ExchangeSteps::KeptFileBefore(Date d) {
    if (!m_ledger) return std::nullopt;
    const std::optional<Date> previous = PreviousSession(d);
    if (!previous) return std::nullopt;
    const auto dates = m_ledger->Dates(m_request.exchange, *previous, *previous);
    // Only a completed date with at least one file record counts. A date that is unfinished,
    // failed or without files gives nullopt, so no repeat request is made.
    if (!dates || dates->empty() || dates->front().outcome != DateOutcome::Completed || dates->front().files.empty())
        return std::nullopt;
    // The day file is the first file of its date.
    const FileRecord& f = dates->front().files.front();
    // The recorded etag and last-modified become the validators for a conditional request;
    // csvSha256 is passed as recorded, empty when not known.
    return KeptDayFile{*previous, f.address, {f.etag, f.lastModified}, f.csvSha256};
}

}  // namespace ledrovo
