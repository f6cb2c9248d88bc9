#pragma once
// The progress window without a window: the run goes on at once when it is shown, and the
// watchdog's timer is served by the events the transfers serve. The behaviour tests use it.
#include <chrono>
#include <functional>

#include "ui/forms/PlainFormView.h"
#include "ui/forms/ProgressForm.h"

namespace ledrovo {

class PlainProgressView : public PlainFormView, public IProgressView {
public:
    explicit PlainProgressView(ProgressForm& form);

    void RunModal() override;
    void Close() override { m_open = false; }
    void StartTimer(int intervalMs) override;
    void StopTimer() override { m_timerActive = false; }
    bool TimerActive() const override { return m_timerActive; }
    void ServeEvents() override;

    bool IsOpen() const { return m_open; }
    ProgressForm& Form() { return m_form; }
    // Tests act here, as a user would while a transfer runs,
    std::function<void()> onServeEvents;
    // and look at the window here, as a user would once the run has ended.
    std::function<void()> afterRun;

private:
    using Clock = std::chrono::steady_clock;
    ProgressForm& m_form;
    bool m_open = false, m_timerActive = false;
    Clock::duration m_interval{};
    Clock::time_point m_nextTick{};
};

}  // namespace ledrovo
