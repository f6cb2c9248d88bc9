/*
 * Turns a run's date events into ledger records. Completed and republished dates are recorded with
 * their files, failures unless stopped, unpublished dates with their reason, and skips as weekend
 * or holiday; other events are ignored. Record stops writing after the first failed write and
 * emits a single note.
 */
#include "download/LedgerRecorder.h"

namespace ledrovo {

namespace {
std::vector<FileRecord> FileRecords(const std::vector<FetchedFile>& files) {
    std::vector<FileRecord> records;
    for (const FetchedFile& f : files)
        records.push_back({f.address, f.size, f.sha256, f.rows, f.source, f.etag, f.lastModified, f.csvSha256});
    return records;
}
}  // namespace

void LedgerRecorder::OnEvent(const RunEvent& event) {
    if (const auto* e = std::get_if<event::DateCompleted>(&event)) {
        Record({e->date, DateOutcome::Completed, "", "", FileRecords(e->files)});
    } else if (const auto* e = std::get_if<event::DateRepublished>(&event)) {
        // The date as its file now is: converted again from the data the exchange gives today.
        Record({e->date, DateOutcome::Completed, "", "", FileRecords(e->files)});
    } else if (const auto* e = std::get_if<event::DateFailed>(&event)) {
        if (e->failure != DateFailure::Stopped) Record({e->date, DateOutcome::Failed, e->reason});
    } else if (const auto* e = std::get_if<event::DateNotPublished>(&event)) {
        Record({e->date, DateOutcome::NotPublished, e->reason});
    } else if (const auto* e = std::get_if<event::DateSkipped>(&event)) {
        Record({e->date, e->why == event::DateSkipped::Why::Weekend ? DateOutcome::Weekend : DateOutcome::Holiday});
    }
}

void LedgerRecorder::Record(const DateRecord& record) {
    // After one failed write every later record is dropped, so a broken ledger yields one note
    // rather than one per date.
    if (m_broken) return;
    const Result<> written = m_ledger.Record(m_exchange, record);
    if (written) return;
    m_broken = true;
    m_events.Emit(event::Note{"Ledger not written: " + written.error()});
}

}  // namespace ledrovo
