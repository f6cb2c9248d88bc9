#pragma once
// The progress window's behaviour: the log and the ">" bar of a run, the Stop button and the close
// box, and the transfer watchdog. It owns the one CFileDownload of a run and starts the run when
// its window is first shown.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/FormView.h"
#include "base/RunInterfaces.h"
#include "base/RunState.h"
#include "download/CFileDownload.h"
#include "download/ProgressWindowTable.h"

namespace ledrovo {

class ProgressForm;

class IProgressView : public virtual IFormView {
public:
    // Shows the window modally: ProgressForm::Form_Activate runs once the window is up (so a modal
    // loop already serves events), and the call returns when the window has been closed.
    virtual void RunModal() = 0;
    // Closes the window; RunModal returns.
    virtual void Close() = 0;
    // Timer1.
    virtual void StartTimer(int intervalMs) = 0;
    virtual void StopTimer() = 0;
    virtual bool TimerActive() const = 0;
    // Serves pending window events: called from inside a transfer, so Stop and the watchdog act.
    virtual void ServeEvents() = 0;
};

class ProgressForm : public IProgressLog, public IWatchdog {
public:
    static constexpr int kWatchdogInterval = 65356;  // ms: Timer1, not 65536
    using ViewFactory = std::function<std::unique_ptr<IProgressView>(ProgressForm&)>;

    ProgressForm(RunState& run, const ViewFactory& makeView, int watchdogMs = kWatchdogInterval);
    ~ProgressForm() override;

    IProgressView& View() { return *m_view; }
    IFileTransfer& FileTransfer() { return m_oFileDownload; }
    CFileDownload& Transfer() { return m_oFileDownload; }

    // The run performed once, when the window is first shown; when it returns the run has ended.
    void SetRun(std::function<void(ProgressForm&)> run);
    // Shows the window modally and returns when it has closed (the run has returned by then).
    void Show();
    bool IsRunning() const { return m_runActive; }

    // Closes the window at the run's own end (automatic mode): not a Stop.
    void Unload();
    void SetStopCaption(const std::string& caption);

    // Events of the window.
    void Form_Activate();
    void cmdStopDownload_Click();
    // The close box acts as Stop: no run goes on in a hidden window.
    void Form_QueryUnload();
    void Timer1_Timer();
    void m_oFileDownload_OnProgress(long lProgress, long lMaxProgress, long lStatusCode,
                                    const std::string& sStatusText);

    // IProgressLog (txtDownloadProgress and Label1). In automatic mode every finished log line is
    // written to the run's output as well.
    void Append(const std::string& text) override;
    void Cut(std::size_t n) override;
    void ScrollLogToEnd() override;
    std::string Text() const override { return m_text; }
    void SetBar(const std::string& caption) override;

    // IWatchdog (Timer1 with gWatchdogTicks).
    void Arm() override;
    void Disarm() override;

private:
    void StopRun();
    void CloseWhenIdle();
    void EchoFinalLines(bool all);

    RunState& m_run;
    CFileDownload m_oFileDownload;
    std::unique_ptr<IProgressView> m_view;
    int m_watchdogMs;
    std::string m_text;
    std::size_t m_echoed = 0;
    std::function<void(ProgressForm&)> m_runFn;
    bool m_runStarted = false, m_runActive = false, m_closePending = false, m_closed = false;
};

}  // namespace ledrovo
