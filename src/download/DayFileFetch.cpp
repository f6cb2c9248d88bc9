#include "download/DayFileFetch.h"

#include <filesystem>
#include <future>

#include "base/Paths.h"
#include "base/Sha256.h"
#include "platform/System.h"

namespace ledrovo {
namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(PathOf(path), ec);
}

void Discard(const std::string& path) {
    std::error_code ec;
    if (Exists(path)) fs::remove(PathOf(path), ec);
}

DateFailure FailureOf(const TransferFailure& f) {
    using K = TransferFailure::Kind;
    switch (f.kind) {
        case K::Http:
            return f.status == 404 || f.status == 410   ? DateFailure::NotPublished
                   : f.status == 401 || f.status == 403 ? DateFailure::Refused
                                                        : DateFailure::Unreachable;
        case K::Refused:
            return DateFailure::Refused;
        case K::HostNotFound:
        case K::NoConnection:
        case K::TimedOut:
        case K::Reset:
            return DateFailure::Unreachable;
        case K::Aborted:
            return DateFailure::Stopped;
        default:
            return DateFailure::Broken;
    }
}

FetchedFile Fingerprinted(const std::string& address, const std::string& file, const std::string& source) {
    FetchedFile r{address};
    r.source = source;
    if (const auto print = FingerprintOf(PathOf(file))) {
        r.size = print->size;
        r.sha256 = print->sha256;
    }
    return r;
}

namespace {
std::string NotListedReason(const Listing& listing) {
    return listing.state == Listing::State::Unknown ? "the exchange's daily reports could not be read"
                                                    : "not in the exchange's daily reports";
}
}  // namespace

DayFileFetch::DayFileFetch(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
                           Date d, const DayFile& file, BeforeUnpacking beforeUnpacking, const KeptDayFile* kept)
    : m_request(request),
      m_sinks(sinks),
      m_transfer(transfer),
      m_steps(steps),
      m_date(d),
      m_file(file),
      m_beforeUnpacking(std::move(beforeUnpacking)),
      m_kept(kept) {}

bool DayFileFetch::Check(const Result<>& r, const std::string& fallback) {
    if (!r && m_reason.empty()) m_reason = r.error().empty() ? fallback : r.error();
    return r.ok();
}

const Listing& DayFileFetch::Listed(const std::string& fileKey) {
    auto it = m_listings.find(fileKey);
    if (it == m_listings.end()) {
        Listing listing;
        (void)Step([&] {
            listing = m_steps.DailyReportsEntry(fileKey, m_date);
            return Ok();
        });
        it = m_listings.emplace(fileKey, std::move(listing)).first;
    }
    return it->second;
}

Result<ServedDayFile, std::pair<std::string, DateFailure>> DayFileFetch::Fetch(const std::vector<Source>& sources) {
    using Failure = std::pair<std::string, DateFailure>;
    const bool today = m_date == m_sinks.today();
    const Source* reports = nullptr;  // the daily-reports source that decides for today's file
    for (const Source& s : sources)
        if (s.IsDailyReports() && !reports) reports = &s;
    std::vector<Miss> misses;
    DateFailure failure = DateFailure::None;
    bool listedTried = false;
    const auto missed = [&](const SourceTry& t) {
        misses.push_back(t.miss);
        if (failure == DateFailure::None) failure = t.failure;
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        std::string address;
        if (s.IsDailyReports()) {
            if (listedTried && &s == reports) continue;
            const Listing& listing = Listed(s.reportKey);
            if (listing.state != Listing::State::Listed) {
                missed({false, false, {s.Label(), NotListedReason(listing)}, DateFailure::NotPublished});
                continue;
            }
            address = listing.address;
        } else {
            address = AddressOf(s, m_date);
        }
        const SourceTry t = Try(s, address, misses);
        if (t.served) return m_served;
        missed(t);
        if (t.last) return FailWith(Failure{t.miss.reason, t.failure});
        // Today's file not at its first source: the daily-reports list says whether it is out yet. Not
        // listed, it is not published yet, and no other source is asked on this try.
        if (today && i == 0 && reports && !s.IsDailyReports() && t.failure == DateFailure::NotPublished) {
            const Listing& listing = Listed(reports->reportKey);
            if (listing.state != Listing::State::Listed)
                return FailWith(Failure{listing.state == Listing::State::Unknown
                                            ? t.miss.reason
                                            : "not in the exchange's daily reports yet",
                                        DateFailure::NotPublished});
            const SourceTry listed = Try(*reports, listing.address, misses);
            if (listed.served) return m_served;
            missed(listed);
            if (listed.last) return FailWith(Failure{listed.miss.reason, listed.failure});
            listedTried = true;
        }
    }
    return FailWith(Failure{MissesText(misses), failure});
}

SourceTry DayFileFetch::TryOne(const Source& source, std::string* address) {
    std::string asked = source.IsDailyReports() ? std::string() : AddressOf(source, m_date);
    if (source.IsDailyReports()) {
        const Listing& listing = Listed(source.reportKey);
        if (listing.state != Listing::State::Listed) {
            if (address) *address = source.Written();
            return {false, false, {source.Label(), NotListedReason(listing)}, DateFailure::NotPublished};
        }
        asked = listing.address;
    }
    if (address) *address = asked;
    return Try(source, asked, {});
}

// One source's reply: fetched, followed once when it names the file in JSON, unpacked and checked.
SourceTry DayFileFetch::Try(const Source& source, std::string address, const std::vector<Miss>& before) {
    const std::string label = source.Label();
    const auto missed = [&](const std::string& why, DateFailure failure, bool last = false,
                            TransferFailure transfer = {}) {
        return SourceTry{false, last, {label, why, transfer}, failure};
    };
    Validators validators;
    for (int follow = 0;; ++follow) {
        if (m_sinks.stop.StopRequested()) return missed("stopped", DateFailure::Stopped, true);
        platform::DeleteUrlCacheEntry(address);
        // The validators of a kept file belong to the address that gave them.
        const Validators known = m_kept && m_kept->address == address ? m_kept->validators : Validators{};
        const ConditionalResult fetched = m_transfer.FetchIfChanged(address, m_file.localPath, known);
        if (!fetched) {
            if (m_sinks.stop.StopRequested()) return missed("stopped", DateFailure::Stopped, true);
            const TransferFailure& why = fetched.error();
            const bool aborted = why.kind == TransferFailure::Kind::Aborted;
            return missed(aborted ? "no answer in time" : why.Text(), FailureOf(why),
                          why.kind == TransferFailure::Kind::Local, why);
        }
        if (fetched->notModified) {
            m_served = {};
            m_served.unchanged = true;
            return {true};
        }
        validators = fetched->validators;
        if (follow == 0)
            if (const auto named = NamedBy(m_file.localPath)) {
                address = *named;
                continue;
            }
        if (const std::string notAFile = NotAFile(m_file.localPath); !notAFile.empty()) {
            Discard(m_file.localPath);
            return missed(notAFile, DateFailure::NotPublished);
        }
        if (LooksLikeJson(m_file.localPath)) {
            Discard(m_file.localPath);
            return missed("a reply in JSON that names no file", DateFailure::NotPublished);
        }
        break;
    }
    FetchedFile print = Fingerprinted(address, m_file.localPath, label);
    print.etag = validators.etag;
    print.lastModified = validators.lastModified;
    m_reason.clear();
    m_last = false;
    m_served = {};
    if (const Result<> judged = Judge(); !judged) {
        const bool stopped = m_sinks.stop.StopRequested();
        return missed(judged.error(), stopped ? DateFailure::Stopped : DateFailure::Broken, stopped || m_last);
    }
    print.csvSha256 = m_csvSha256;
    m_served.fetched = print;
    m_served.after = SkippedText(before);
    return {true};
}

// The fetched reply made ready for the conversion: unpacked, its member found, its header checked and,
// in the common layout, rewritten into the old layout. A failure leaves nothing of it behind.
Result<> DayFileFetch::Judge() {
    const bool common = m_file.layout == SourceLayout::Common;
    const DayFileFormat format = Profile(m_request.exchange).dayFile;
    const auto stage = [&](event::DateStage::Stage s) {
        if (!m_kept) m_sinks.events.Emit(event::DateStage{m_date, s});
    };
    stage(format == DayFileFormat::NseEquity ? event::DateStage::Stage::Extracted
                                             : event::DateStage::Stage::Converting);
    if (m_beforeUnpacking)
        if (const Result<> ready = Step(m_beforeUnpacking); !ready) {
            Discard(m_file.localPath);
            m_last = true;
            return ready;
        }
    bool ok = true;
    if (m_file.kind == SourceKind::Zip) {
        ok = Check(Step([&] { return m_steps.Extract(m_file.localPath, m_request.dataFolder); }), "archive damaged");
        Discard(m_file.localPath);
    }
    const std::string member = Member();
    ok = ok && m_reason.empty();
    // The CSV, whatever archive it came in, is what says whether a file asked for again changed.
    // When nothing waits for that answer, its fingerprint is taken on a thread of its own while the
    // CSV is checked and rewritten, and waited for before the CSV is removed (an open file cannot be
    // removed everywhere).
    m_csvSha256.clear();
    std::future<std::optional<FileFingerprint>> csvPrint;
    const auto takePrint = [&] {
        if (!csvPrint.valid()) return;
        if (const auto print = csvPrint.get()) m_csvSha256 = print->sha256;
    };
    const bool decides = m_kept && !m_kept->csvSha256.empty();
    // A thread that cannot be had leaves the fingerprint to be taken when it is waited for.
    const auto policy = decides ? std::launch::deferred : std::launch::async | std::launch::deferred;
    if (ok) csvPrint = std::async(policy, FingerprintOf, PathOf(member));
    if (ok && decides) {
        takePrint();
        if (m_kept->csvSha256 == m_csvSha256) {
            Discard(member);
            m_served.unchanged = true;
            return Ok();
        }
    }
    if (ok) {
        const Result<> columns = Step([&] { return m_steps.CheckColumns(format, m_file.layout, member); });
        // A changed layout is no matter of the source: no other is asked.
        m_last = !columns;
        ok = Check(columns, "layout changed");
    }
    if (ok && common) {
        ok = Check(Step([&] { return m_steps.CommonToOldLayout(format, member, m_file.dayFilePath, m_date); }),
                   "not the day's file");
        takePrint();
        Discard(member);
    } else if (ok && format == DayFileFormat::NseEquity) {
        ok = Check(Step([&] {
                       fs::copy_file(PathOf(member), PathOf(m_file.dayFilePath), fs::copy_options::overwrite_existing);
                       return Ok();
                   }),
                   "cannot copy the day file");
        takePrint();
        Discard(member);
    }
    takePrint();
    if (!ok) {
        // Nothing of a reply that is not taken stays: the next source's goes to the same names.
        for (const std::string& file : {member, m_file.localPath}) Discard(file);
        if (!common && format == DayFileFormat::NseEquity) Discard(m_file.dayFilePath);
        return Fail(m_reason.empty() ? "not the day's file" : m_reason);
    }
    m_served.member = common || format == DayFileFormat::NseEquity ? m_file.dayFilePath : member;
    return Ok();
}

// The member the archive was to hold, found in any letter case. A member with nothing in it is no
// day's file: converting it would give an empty import file and call the date complete.
std::string DayFileFetch::Member() {
    const std::string member = FindFileNoCase(m_file.memberPath);
    std::error_code ec;
    const bool exists = Exists(member);
    const bool empty = exists && fs::file_size(PathOf(member), ec) == 0 && !ec;
    if ((!exists || empty) && m_reason.empty()) {
        const std::string name = TextOf(PathOf(m_file.memberPath).filename());
        m_reason = exists ? name + " is empty" : "the archive holds no " + name;
    }
    return member;
}

}  // namespace ledrovo
