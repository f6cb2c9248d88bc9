#include "download/LedgerRecorder.h"

namespace ledrovo {

void LedgerRecorder::OnEvent(const RunEvent& event) {
    if (const auto* e = std::get_if<event::DateCompleted>(&event)) {
        DateRecord record{e->date, DateOutcome::Completed};
        for (const FetchedFile& f : e->files) record.files.push_back({f.address, f.size, f.sha256, f.rows, f.source});
        Record(record);
    } else if (const auto* e = std::get_if<event::DateFailed>(&event)) {
        if (e->failure != DateFailure::Stopped) Record({e->date, DateOutcome::Failed, e->reason});
    } else if (const auto* e = std::get_if<event::DateNotPublished>(&event)) {
        Record({e->date, DateOutcome::NotPublished, e->reason});
    } else if (const auto* e = std::get_if<event::DateSkipped>(&event)) {
        Record({e->date, e->why == event::DateSkipped::Why::Weekend ? DateOutcome::Weekend : DateOutcome::Holiday});
    }
}

void LedgerRecorder::Record(const DateRecord& record) {
    if (m_broken) return;
    const Result<> written = m_ledger.Record(m_exchange, record);
    if (written) return;
    m_broken = true;
    m_events.Emit(event::Note{"Ledger not written: " + written.error()});
}

}  // namespace ledrovo
