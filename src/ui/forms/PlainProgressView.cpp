#include "ui/forms/PlainProgressView.h"

namespace ledrovo {

PlainProgressView::PlainProgressView(ProgressForm& form) : PlainFormView(ProgressWindowTable()), m_form(form) {}

void PlainProgressView::RunModal() {
    m_open = true;
    m_form.Shown();
    if (afterRun) afterRun();
}

void PlainProgressView::StartTimer(int intervalMs) {
    m_timerActive = true;
    m_interval = std::chrono::milliseconds(intervalMs);
    m_nextTick = Clock::now() + m_interval;
}

void PlainProgressView::ServeEvents() {
    // A tick that fell due while the transfer ran, one at a time, as a window's timer delivers them.
    if (m_timerActive && Clock::now() >= m_nextTick) {
        m_nextTick = Clock::now() + m_interval;
        m_form.TimerTicked();
    }
    if (onServeEvents) onServeEvents();
}

}  // namespace ledrovo
