/*
 * Records where the dialog was placed and that it is shown, then runs the test hook in place of a
 * modal loop.
 */
#include "ui/forms/PlainIndexView.h"

namespace ledrovo {

void PlainIndexView::ShowModalAt(int left, int topTwips) {
    m_left = left;
    m_top = topTwips;
    m_shown = true;
    if (whileShown) whileShown();
}

}  // namespace ledrovo
