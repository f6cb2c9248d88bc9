/*
 * Runs one download inside a modal progress window: the window's first activation calls the run on
 * this thread, and a close asked for in the meantime waits until the run returns. The transfer's
 * progress callback redraws the bar and serves window events, so Stop and the watchdog act during
 * a transfer. In automatic mode, finished log lines also go to the run's output.
 */
#include "download/ProgressForm.h"

#include <algorithm>
#include <ostream>

#include "download/ProgressText.h"

namespace ledrovo {
namespace {
using C = ProgressCtl;
}

ProgressForm::ProgressForm(RunState& run, const ViewFactory& makeView, int watchdogMs)
    : m_run(run), m_oFileDownload(run.pacing), m_view(makeView(*this)), m_watchdogMs(watchdogMs) {
    m_text = m_view->Text(C::txtDownloadProgress);
    m_oFileDownload.SetOnProgress([this](long p, long max, long code, const std::string& text) {
        m_oFileDownload_OnProgress(p, max, code, text);
    });
}

ProgressForm::~ProgressForm() {
    // Lines still held back, such as a last line without a newline, are echoed now.
    EchoFinalLines(true);
    // The callback set in the constructor captures this; clearing it keeps the transfer from
    // calling into a destroyed form.
    m_oFileDownload.SetOnProgress(nullptr);
}

void ProgressForm::SetRun(std::function<void(ProgressForm&)> run) {
    m_runFn = std::move(run);
}

void ProgressForm::Show() {
    m_closed = false;
    m_view->RunModal();
}

void ProgressForm::Form_Activate() {
    // Activation can happen more than once; the run starts on the first one only.
    if (!m_runFn || m_runStarted) return;
    m_runStarted = true;
    m_runActive = true;
    const auto run = m_runFn;  // the run may replace m_runFn
    run(*this);
    m_runActive = false;
    SetStopCaption("E&xit");
    // A Stop or Unload during the run only marked the close, so it is carried out here.
    if (m_closePending) CloseWhenIdle();
}

void ProgressForm::SetStopCaption(const std::string& caption) {
    m_view->SetText(C::cmdStopDownload, caption);
}

void ProgressForm::Unload() {
    EchoFinalLines(true);
    CloseWhenIdle();
}

void ProgressForm::StopRun() {
    m_oFileDownload.AbortDownloading();
    m_run.gStopRequested = true;
}

// The window stays up, modal, until the run has returned: the main window takes no input while a
// run still goes on.
void ProgressForm::CloseWhenIdle() {
    if (m_runActive) {
        m_closePending = true;
        return;
    }
    m_closePending = false;
    // Stop, the close box and Unload can each arrive, but the window is closed only once.
    if (m_closed) return;
    m_closed = true;
    m_view->StopTimer();
    m_view->Close();
}

void ProgressForm::cmdStopDownload_Click() {
    StopRun();
    CloseWhenIdle();
}

void ProgressForm::Form_QueryUnload() {
    cmdStopDownload_Click();
}

void ProgressForm::Timer1_Timer() {
    // Arm sets 1, so without a new Arm the abort comes on the third tick: 1 becomes 2, 2 becomes
    // 3, then 3 exceeds 2.
    if (m_run.gWatchdogTicks > 2) {
        m_oFileDownload.AbortDownloading();
        m_run.gWatchdogTicks = 0;
    } else {
        ++m_run.gWatchdogTicks;
    }
}

void ProgressForm::m_oFileDownload_OnProgress(long lProgress, long lMaxProgress, long, const std::string&) {
    SetBar(ProgressBar(lProgress, lMaxProgress));
    // The transfer blocks this thread: serve Stop, the watchdog and painting here.
    m_view->ServeEvents();
}

void ProgressForm::Append(const std::string& text) {
    m_text += text;
    m_view->SetText(C::txtDownloadProgress, m_text);
    EchoFinalLines(false);
}

void ProgressForm::Cut(std::size_t n) {
    // An n at or past the length empties the log; m_echoed is clamped so echoing resumes inside
    // the shorter text.
    m_text.erase(n >= m_text.size() ? 0 : m_text.size() - n);
    m_echoed = std::min(m_echoed, m_text.size());
    m_view->SetText(C::txtDownloadProgress, m_text);
}

void ProgressForm::ScrollLogToEnd() {
    m_view->ScrollToEnd(C::txtDownloadProgress);
}

void ProgressForm::SetBar(const std::string& caption) {
    m_view->SetText(C::Label1, caption);
}

void ProgressForm::Arm() {
    if (!m_view->TimerActive()) m_view->StartTimer(m_watchdogMs);
    m_run.gWatchdogTicks = 1;
}

void ProgressForm::Disarm() {
    m_run.gWatchdogTicks = 0;
    m_view->StopTimer();
}

void ProgressForm::EchoFinalLines(bool all) {
    if (!m_run.gAutoMode || !m_run.services.out) return;
    std::ostream& out = *m_run.services.out;
    for (const std::string& line : FinalLines(m_text, m_echoed, all)) out << line << '\n';
    out.flush();
}

}  // namespace ledrovo
