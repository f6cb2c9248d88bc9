#pragma once
// The progress window's behaviour: the log and the ">" bar of a run, the Stop button and the close
// box, and the transfer watchdog. It observes a download run, which it starts when its window is
// first shown, and shows the run's lines, a date's line replaced as its status changes.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/RunLogLines.h"
#include "download/RunDownload.h"
#include "download/Watchdog.h"
#include "ui/forms/FormView.h"
#include "ui/forms/ProgressWindowTable.h"

namespace ledrovo {

class ProgressForm;

class IProgressView : public virtual IFormView {
public:
    // Shows the window modally: ProgressForm::Shown runs once the window is up (so a modal loop
    // already serves events), and the call returns when the window has been closed.
    virtual void RunModal() = 0;
    // Closes the window; RunModal returns.
    virtual void Close() = 0;
    // The watchdog's timer.
    virtual void StartTimer(int intervalMs) = 0;
    virtual void StopTimer() = 0;
    virtual bool TimerActive() const = 0;
    // Serves pending window events: called from inside a transfer, so Stop and the watchdog act.
    virtual void ServeEvents() = 0;
};

// Length of the ">" bar: the whole percentage, halved and rounded halves-to-even; not clamped.
int ProgressBarLength(long done, long total);
std::string ProgressBar(long done, long total);

class ProgressForm : public IRunObserver, public ITransferProgress, public IWatchdog {
public:
    using ViewFactory = std::function<std::unique_ptr<IProgressView>(ProgressForm&)>;
    // The run the window shows, given its sinks (whose events this window observes first).
    using Run = std::function<DownloadResult(RunSinks& sinks)>;
    // The lines the log box keeps: the newest, as many as a long run of dates needs.
    static constexpr std::size_t kLinesKept = 2000;

    // passwords outlive the window (a refused password is not asked again in the program's life);
    // watchdogMs is the watchdog's timer interval (tests shorten it).
    ProgressForm(Run run, ArchivePasswords& passwords, std::function<Date()> today, const ViewFactory& makeView,
                 int watchdogMs = kWatchdogIntervalMs);
    ~ProgressForm() override;

    IProgressView& View() { return *m_view; }

    // Shows the window modally and returns when it has closed, with what the run came to (the run has
    // returned by then).
    DownloadResult Show();
    bool IsRunning() const { return m_runActive; }
    unsigned WatchdogTicks() const { return m_watchdog.Ticks(); }
    bool StopRequested() const { return m_stop.StopRequested(); }

    // The user's actions and the window's events.
    void Shown();        // the window is up: the run starts, once
    void StopClicked();  // "Stop Download" while running, "E&xit" after
    void Closing();      // the close box acts as Stop: no run goes on in a hidden window
    void TimerTicked();  // the watchdog's timer

    // The run's events: the log box.
    void OnEvent(const RunEvent& event) override;
    std::string Text() const { return m_lines.Text(); }
    // ITransferProgress: the bar, and the window's events served while the transfer blocks.
    void ResetBar() override;
    void Progress(long done, long total) override;
    // IWatchdog: the timer and its count.
    void Arm() override;
    void Disarm() override;

private:
    void CloseWhenIdle();

    Run m_run;
    ArchivePasswords& m_passwords;
    std::function<Date()> m_today;
    std::unique_ptr<IProgressView> m_view;
    int m_watchdogMs;
    StopToken m_stop;
    WatchdogCount m_watchdog;
    DownloadResult m_result;
    LogLines m_lines{kLinesKept};
    bool m_runStarted = false, m_runActive = false, m_closePending = false, m_closed = false;
};

}  // namespace ledrovo
