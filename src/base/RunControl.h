#pragma once
// What a run hears from whoever started it, and the progress of its transfers: the bar, the
// transfer watchdog and the stop request. The progress window is one set of these, an unattended
// run's clock-driven watchdog another; the run never knows which.
namespace ledrovo {

// The transfer under way: the bar, and a chance for a window to serve its events while the
// transfer blocks the thread (Stop and the watchdog act from there).
class ITransferProgress {
public:
    virtual ~ITransferProgress() = default;
    virtual void ResetBar() = 0;  // a date's transfer begins: the bar is emptied
    // done of total bytes (total 0: not announced); raised at least once a second during a transfer.
    virtual void Progress(long done, long total) = 0;
};

// Limits the time one date's work may take: armed before its first transfer, disarmed after its
// last step. When it runs out it asks the stop token to abort the transfer under way.
class IWatchdog {
public:
    virtual ~IWatchdog() = default;
    virtual void Arm() = 0;
    virtual void Disarm() = 0;
};

// Stop asked by the user (the run ends before its next request) and the abort of the transfer under
// way (by Stop or by the watchdog).
class StopToken {
public:
    void RequestStop() {
        m_stop = true;
        m_abort = true;
    }
    void AbortTransfer() { m_abort = true; }
    bool StopRequested() const { return m_stop; }
    // Whether the transfer under way is to end now; a watchdog's abort is answered once.
    bool TakeAbort() {
        const bool abort = m_abort;
        m_abort = m_stop;
        return abort;
    }

private:
    bool m_stop = false, m_abort = false;
};

}  // namespace ledrovo
