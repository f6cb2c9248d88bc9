#pragma once
// The indices dialog without a window: its lists live in memory. Unattended runs and the
// behaviour tests use it.
#include <functional>

#include "ui/forms/PlainFormView.h"
#include "ui/forms/IndexForm.h"

namespace ledrovo {

class PlainIndexView : public PlainFormView, public IIndexView {
public:
    PlainIndexView() : PlainFormView(IndexWindowTable()) {}

    void ShowModalAt(int left, int topTwips) override;
    void Hide() override { m_shown = false; }

    bool Shown() const { return m_shown; }
    int Left() const { return m_left; }
    int TopTwips() const { return m_top; }
    // Tests act here while the dialog is shown modally.
    std::function<void()> whileShown;

private:
    bool m_shown = false;
    int m_left = 0, m_top = 0;
};

}  // namespace ledrovo
