#include "ui/forms/ProgressForm.h"

#include <climits>
#include <cmath>

namespace ledrovo {
namespace {
using C = ProgressCtl;
}

int ProgressBarLength(long done, long total) {
    if (total == 0) return 0;
    const double p = std::floor(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    if (p == 0) return 0;
    const double n = std::nearbyint(p / 2.0);  // default rounding: halves to even
    if (n > INT_MAX) return INT_MAX;
    if (n < 0) return 0;
    return static_cast<int>(n);
}

std::string ProgressBar(long done, long total) {
    return std::string(static_cast<std::size_t>(ProgressBarLength(done, total)), '>');
}

ProgressForm::ProgressForm(Run run, ArchivePasswords& passwords, std::function<Date()> today,
                           const ViewFactory& makeView, int watchdogMs)
    : m_run(std::move(run)),
      m_passwords(passwords),
      m_today(std::move(today)),
      m_view(makeView(*this)),
      m_watchdogMs(watchdogMs) {
}

ProgressForm::~ProgressForm() = default;

DownloadResult ProgressForm::Show() {
    m_closed = false;
    m_view->RunModal();
    return m_result;
}

void ProgressForm::Shown() {
    if (!m_run || m_runStarted) return;
    m_runStarted = true;
    m_runActive = true;
    m_view->SetText(C::txtDownloadProgress, "");
    const RunEvents events{this};
    RunSinks sinks{events, *this, *this, m_stop, m_passwords, m_today};
    m_result = m_run(sinks);
    m_runActive = false;
    m_view->SetText(C::cmdStopDownload, "E&xit");
    // Stopped: the window closes as the run returns; otherwise it shows the log until Exit.
    if (m_closePending) CloseWhenIdle();
}

// The window stays up, modal, until the run has returned: the main window takes no input while a
// run still goes on.
void ProgressForm::CloseWhenIdle() {
    if (m_runActive) {
        m_closePending = true;
        return;
    }
    m_closePending = false;
    if (m_closed) return;
    m_closed = true;
    m_view->StopTimer();
    m_view->Close();
}

void ProgressForm::StopClicked() {
    m_stop.RequestStop();
    CloseWhenIdle();
}

void ProgressForm::Closing() {
    StopClicked();
}

void ProgressForm::TimerTicked() {
    if (m_watchdog.Tick()) m_stop.AbortTransfer();
}

void ProgressForm::OnEvent(const RunEvent& event) {
    const auto line = LogLineOf(event);
    if (!line) return;
    m_lines.Add(*line);
    m_view->SetText(C::txtDownloadProgress, m_lines.Text());
    if (line->final) m_view->ScrollToEnd(C::txtDownloadProgress);
}

void ProgressForm::ResetBar() {
    m_view->SetText(C::Label1, "");
}

void ProgressForm::Progress(long done, long total) {
    m_view->SetText(C::Label1, ProgressBar(done, total));
    // The transfer blocks this thread: serve Stop, the watchdog and painting here.
    m_view->ServeEvents();
}

void ProgressForm::Arm() {
    if (!m_view->TimerActive()) m_view->StartTimer(m_watchdogMs);
    m_watchdog.Arm();
}

void ProgressForm::Disarm() {
    m_watchdog.Disarm();
    m_view->StopTimer();
}

}  // namespace ledrovo
