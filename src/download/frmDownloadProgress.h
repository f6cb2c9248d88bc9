#pragma once
// The progress window: the log of a run, the ">" bar of the current transfer, the Stop button
// and the transfer watchdog. It owns the one CFileDownload of a run.
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <functional>
#include <string>

#include "download/CFileDownload.h"
#include "download/RunInterfaces.h"

namespace ledrovo {

class frmDownloadProgress : public QDialog, public IProgressLog, public IWatchdog {
    Q_OBJECT
public:
    static constexpr int kWatchdogInterval = 65356;  // ms: Timer1, not 65536

    explicit frmDownloadProgress(QWidget* parent = nullptr, int watchdogIntervalMs = kWatchdogInterval);
    ~frmDownloadProgress() override;

    // The run performed once, when the window is first shown (after show, so exec() works).
    // When it returns the run has ended: Stop becomes "E&xit".
    void SetRun(std::function<void(frmDownloadProgress&)> run);
    // Marks the end of the run early (caption "E&xit").
    void RunEnded();
    bool IsRunning() const { return m_runActive; }

    // Closes the window at the run's own end (automatic mode, the stop test): not a Stop. Asked while
    // the run is still on its way out, the window closes as the run returns.
    void Unload();

    IFileTransfer& FileTransfer() { return m_oFileDownload; }

    // IProgressLog (txtDownloadProgress and Label1). In automatic mode every finished log line
    // is written to standard output as well.
    void Append(const std::string& text) override;
    void Cut(std::size_t n) override;
    void ScrollLogToEnd() override;
    std::string Text() const override { return m_text; }
    void SetBar(const std::string& caption) override;

    // IWatchdog (Timer1 with gWatchdogTicks).
    void Arm() override;
    void Disarm() override;

    // Handlers of the controls.
    void cmdStopDownload_Click();
    void Timer1_Timer();
    void m_oFileDownload_OnProgress(long lProgress, long lMaxProgress, long lStatusCode,
                                    const std::string& sStatusText);

    QPlainTextEdit* txtDownloadProgress;
    QLabel* Label1;
    QPushButton* cmdStopDownload;
    QTimer* Timer1;
    CFileDownload m_oFileDownload;

public slots:
    // The close box and Esc act as Stop: no run goes on invisibly. During a run the window closes
    // only once the run has returned.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    // Holds back a deferred delete (WA_DeleteOnClose, deleteLater) until the run has returned.
    bool event(QEvent* e) override;

private:
    void StartRun();
    void StopRun();

    // Automatic mode: writes the log's final lines to standard output.
    void EchoFinalLines(bool all);

    std::string m_text;
    std::size_t m_echoed = 0;
    std::function<void(frmDownloadProgress&)> m_run;
    bool m_runStarted = false;
    bool m_runActive = false;
    bool m_unloading = false;
    bool m_closeAfterRun = false;  // Stop, the close box or Unload came during the run
    bool m_deleteAfterRun = false;
};

}  // namespace ledrovo
