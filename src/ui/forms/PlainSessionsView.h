#pragma once
// The sessions window without a window: its cells and boxes live in memory. The behaviour tests
// use it.
#include <functional>

#include "ui/forms/PlainFormView.h"
#include "ui/forms/PlainProgressView.h"
#include "ui/forms/SessionsForm.h"

namespace ledrovo {

class PlainSessionsView : public PlainFormView, public ISessionsView {
public:
    PlainSessionsView() : PlainFormView(SessionsWindowTable()) {}

    void ShowModal() override;
    void Hide() override { m_shown = false; }
    std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) override;

    bool Shown() const { return m_shown; }
    // Tests act here while the window is shown modally,
    std::function<void()> whileShown;
    // and reach the progress window of a fetch here.
    std::function<void(PlainProgressView&)> onProgressView;

private:
    bool m_shown = false;
};

}  // namespace ledrovo
