#pragma once
// What a run reports to, and hears from, whoever started it: its log, the progress of its
// transfers, the transfer watchdog and the stop request. The progress window is one set of these,
// an unattended run's console another; the run itself never knows which.
#include <cstddef>
#include <string>

namespace ledrovo {

// The run's log: lines are appended and a date's status word is replaced by cutting it off the end.
class IRunLog {
public:
    virtual ~IRunLog() = default;
    virtual void Append(const std::string& text) = 0;
    virtual void Cut(std::size_t n) = 0;  // removes the last n characters
    virtual void ScrollToEnd() = 0;       // the newest line in view
    virtual std::string Text() const = 0;
};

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

// A log held in memory.
class MemoryLog : public IRunLog {
public:
    void Append(const std::string& text) override { m_text += text; }
    void Cut(std::size_t n) override { m_text.erase(n >= m_text.size() ? 0 : m_text.size() - n); }
    void ScrollToEnd() override {}
    std::string Text() const override { return m_text; }

private:
    std::string m_text;
};

}  // namespace ledrovo
