/*
 * Probes every source of every section an exchange uses and reports, for each source, whether it
 * served a file a run would accept. The probed date is the last session before today by the
 * exchange's calendar. Day-file sections go through the run's own DayFileFetch and ExchangeSteps
 * on a scratch folder. The other sections are fetched with FetchFirst and judged by a check chosen
 * per section. The scratch folder is emptied after each source, and the answer is then handed to
 * the caller's callback.
 */
#include "download/SourceCheck.h"

#include <filesystem>
#include <fstream>

#include "adjust/CorporateActions.h"
#include "archive/ArchiveExtractor.h"
#include "base/Paths.h"
#include "base/SourceSections.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "calendar/TradingCalendar.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "download/DayFileFetch.h"
#include "download/ExchangeLists.h"
#include "download/RunSteps.h"
#include "indices/IndexDownload.h"
#include "transfer/FetchFirst.h"

namespace ledrovo {
namespace {
namespace fs = std::filesystem;

// How far back the last session is looked for: no exchange closes this long.
constexpr int kLongestClosure = 31;

// Fills the progress and watchdog roles of the probes' sinks with methods that do nothing, so
// nothing is shown and Arm starts no time limit.
struct Quiet : ITransferProgress, IWatchdog {
    void ResetBar() override {}
    void Progress(long, long) override {}
    void Arm() override {}
    void Disarm() override {}
};

// The file's name in an address: its last path step, without a query.
std::string FileName(const std::string& address) {
    // Cuts the query first, then takes what follows the last slash. With no slash, rfind gives
    // npos and npos + 1 wraps to 0, so the whole path is returned. For "lists/symbols.csv?x=1" the
    // name is "symbols.csv".
    const std::string path = address.substr(0, address.find('?'));
    return path.substr(path.rfind('/') + 1);
}

void Empty(const std::string& folder) {
    // Removes each entry of the folder, subfolders included; errors are not reported.
    std::error_code ec;
    for (fs::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec))
        fs::remove_all(it->path(), ec);
}

// NSE's list of symbol changes: a CSV of at least four columns (company, old symbol, new symbol, date).
std::string SymbolChangesFault(const std::string& file) {
    std::ifstream in(PathOf(file), std::ios::binary);
    std::string line;
    // Blank lines are skipped. The first non-blank line must split into at least four comma
    // fields, and an empty string means the file passed.
    while (std::getline(in, line) && TrimView(line).empty()) {
    }
    return Split(line, ',').size() >= 4 ? "" : "not a list of symbol changes";
}

// How a reply of a section other than a day file's is judged, as a run judges it; empty when good.
using Judge = std::function<std::string(const std::string& file)>;

}  // namespace

std::string AnswerLine(const SourceAnswer& a) {
    // One line per answer: source and address, then either "ok" with the file name and its size in
    // bytes, or the reason it failed.
    return a.source + "  " + a.address + "  " +
           (a.ok ? "ok " + a.file + " " + std::to_string(a.size) + " bytes" : a.reason);
}

std::vector<std::string_view> SectionsOf(Exchange exchange) {
    const ExchangeProfile& p = Profile(exchange);
    std::vector<std::string_view> sections;
    // The day, delivery, lot and index sections come first in that order, and empty names are left
    // out. The NSE list sections follow only when the profile has them.
    for (const std::string_view s :
         {p.oldDaySection, p.commonDaySection, p.deliverySection, p.lotSection, p.indexSection})
        if (!s.empty()) sections.push_back(s);
    if (!p.holidaySegment.empty()) sections.push_back(section::kNseHolidays);
    if (!p.dailyReports.empty()) sections.push_back(section::kNseDailyReports);
    // Corporate actions and symbol changes are probed together, both only when the profile has
    // corporateActions.
    if (p.corporateActions) {
        sections.push_back(section::kNseCorporateActions);
        sections.push_back(section::kNseSymbolChanges);
    }
    return sections;
}

Date LastSessionBefore(Exchange exchange, const std::string& dataFolder, Date today) {
    TradingCalendar calendar(dataFolder, exchange, today);
    Date d = today - std::chrono::days{1};
    // Goes back at most 31 more days; if no session turns up, the day reached is returned anyway.
    for (int i = 0; i < kLongestClosure && !calendar.Classify(d).IsSession(); ++i) d -= std::chrono::days{1};
    return d;
}

void CheckSources(Exchange exchange, const SourceTable& sources, IFileTransfer& transfer, Date today,
                  const std::string& dataFolder, const std::string& scratchFolder,
                  const std::function<void(const SourceAnswer&)>& answered) {
    const ExchangeProfile& profile = Profile(exchange);
    // Every probe in this call uses this one date, except the old-layout day section.
    const Date session = LastSessionBefore(exchange, dataFolder, today);

    // The run's own steps, on the scratch folder.
    DownloadRequest request;
    request.exchange = exchange;
    request.dataFolder = scratchFolder;
    // A one-day request on the scratch folder, so the steps write nowhere else.
    request.from = request.to = session;
    Quiet quiet;
    StopToken stop;
    // The password provider gives an empty string, so no password is asked of the user for a
    // protected archive.
    ArchivePasswords passwords([] { return std::string(); });
    const RunEvents events;
    // today is fixed for every step that asks, and the clock stays default, so there are no waits
    // for today's file.
    RunSinks sinks{events, quiet, quiet, stop, passwords, [today] { return today; }};
    // No ledger: the steps keep no history and KeptFileBefore gives nothing.
    ExchangeSteps steps(request, transfer, sinks, sources);

    for (const std::string_view section : SectionsOf(exchange)) {
        for (const Source& source : sources.Section(section)) {
            SourceAnswer a{source.Label(), source.Written()};
            if (section == profile.oldDaySection || section == profile.commonDaySection) {
                // The old-layout section is probed at OldLayoutLast() rather than at the last
                // session.
                const Date d = section == profile.oldDaySection ? OldLayoutLast() : session;
                const DayFile file = DayFileFor(exchange, d, scratchFolder);
                DayFileFetch day(request, sinks, transfer, steps, d, file);
                // This one source is tried alone, and TryOne fills a.address with the address it
                // asked.
                const SourceTry t = day.TryOne(source, &a.address);
                a.ok = t.served;
                a.reason = t.miss.reason;
                a.file = TextOf(PathOf(file.localPath).filename());
                a.size = day.Served().fetched.size;
            } else {
                // The other sections are addressed by the session's dates; the daily-reports and
                // corporate-actions branches change them.
                AddressDates dates = DatesOf(session);
                Judge judge;
                if (section == profile.deliverySection) {
                    judge = [](const std::string& f) { return IsOpenInterestFile(f) ? "" : "not a delivery file"; };
                } else if (section == profile.lotSection) {
                    judge = [](const std::string& f) { return IsLotFile(f) ? "" : "not a lot file"; };
                } else if (section == profile.indexSection) {
                    const IndexDaySource* reader = IndexDaySourceOf(exchange);
                    judge = [reader, session](const std::string& f) -> std::string {
                        if (!reader) return "no reader of index files";
                        std::ifstream in(PathOf(f), std::ios::binary);
                        const auto quotes = reader->read(in, session);
                        return quotes ? "" : quotes.error();
                    };
                } else if (section == section::kNseHolidays) {
                    judge = [today](const std::string& f) {
                        const auto list = ParseHolidayList(ReadWholeFile(PathOf(f)), Year(today));
                        return list ? std::string() : list.error();
                    };
                } else if (section == section::kNseDailyReports) {
                    dates.key = std::string(profile.dailyReports);
                    judge = [today](const std::string& f) {
                        const Listing l = ReadDailyReports(ReadWholeFile(PathOf(f)), "", today, today);
                        return l.state == Listing::State::Unknown ? "not the daily-reports list" : "";
                    };
                } else if (section == section::kNseCorporateActions) {
                    using namespace std::chrono;
                    const year_month_day day{session};
                    // Corporate actions are asked for the session's whole month: a session in a
                    // 30-day month gives its first to its thirtieth day.
                    dates.from = sys_days{day.year() / day.month() / 1};
                    dates.to = sys_days{day.year() / day.month() / last};
                    judge = [](const std::string& f) {
                        const auto list = ReadCorporateActions(ReadWholeFile(PathOf(f)));
                        return list ? std::string() : "not a list of corporate actions: " + list.error();
                    };
                } else {
                    judge = SymbolChangesFault;
                }
                // A daily-reports source is not asked here, and its answer carries only the
                // reason.
                if (source.IsDailyReports()) {
                    a.reason = "daily-reports: serves the day files only";
                } else {
                    // The holiday section builds its address from today's year; every other
                    // section fills the source's address from dates.
                    a.address = section == section::kNseHolidays ? HolidayListAddress(source, Year(today), today)
                                                                 : AddressOf(source, dates);
                    const std::string file = TextOf(PathOf(scratchFolder) / "reply");
                    const FirstFile got = FetchFirst(
                        transfer, {{a.source, a.address}}, file,
                        [&](const std::string& f) {
                            // A reply that NotAFile rejects is refused without the section's
                            // judge; otherwise the judge's text decides, and empty text means
                            // good.
                            const std::string notAFile = NotAFile(f);
                            return notAFile.empty() ? judge(f) : notAFile;
                        },
                        stop);
                    a.ok = got.served.has_value();
                    if (a.ok) {
                        a.address = got.address;
                        a.file = FileName(got.address);
                        std::error_code ec;
                        a.size = fs::file_size(PathOf(file), ec);
                    } else {
                        // With no miss recorded, the reason is "not asked".
                        a.reason = got.misses.empty() ? "not asked" : got.misses.front().reason;
                    }
                }
            }
            // Emptied before the answer goes out, so each source starts from an empty folder and
            // no reply is left behind.
            Empty(scratchFolder);
            answered(a);
        }
    }
}

}  // namespace ledrovo
