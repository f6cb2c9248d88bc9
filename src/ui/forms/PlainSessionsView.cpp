/*
 * Showing the window marks it shown and runs the test hook at once. A fetch's progress window is
 * made plain and passed to its hook before it is returned.
 */
#include "ui/forms/PlainSessionsView.h"

namespace ledrovo {

void PlainSessionsView::ShowModal() {
    m_shown = true;
    if (whileShown) whileShown();
}

std::unique_ptr<IProgressView> PlainSessionsView::NewProgressView(ProgressForm& form) {
    auto view = std::make_unique<PlainProgressView>(form);
    if (onProgressView) onProgressView(*view);
    return view;
}

}  // namespace ledrovo
