#pragma once
// The ledger as an observer of a download run: what came of each date is recorded as the run tells
// it, each date once its files are in place. A stopped date is no attempt worth keeping: the next
// run fetches it as if it never began.
#include "base/Exchanges.h"
#include "base/RunEvents.h"
#include "ledger/Ledger.h"

namespace ledrovo {

class LedgerRecorder : public IRunObserver {
public:
    // A ledger that cannot be written is told once, through events.
    LedgerRecorder(ILedger& ledger, Exchange exchange, const RunEvents& events)
        : m_ledger(ledger), m_exchange(exchange), m_events(events) {}
    void OnEvent(const RunEvent& event) override;

private:
    void Record(const DateRecord& record);

    ILedger& m_ledger;
    Exchange m_exchange;
    const RunEvents& m_events;
    bool m_broken = false;
};

}  // namespace ledrovo
