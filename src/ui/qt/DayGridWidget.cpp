/*
 * Paints a grid of day cells, seven to a row, scaled to fill the widget, and lets clicks and arrow
 * keys move the current cell. Texts and colours are kept as parallel lists: setItems resets every
 * colour to white and clears the current cell, while setColour repaints only the cell it changes.
 * Pick is the one path by which user input moves the current cell. It ignores cells that are out
 * of range, blank or already current, so picked is emitted only on a real change.
 */
#include "ui/qt/DayGridWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace ledrovo {

DayGridWidget::DayGridWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void DayGridWidget::setItems(const QStringList& texts) {
    m_texts = texts;
    // The colour list is kept the same length as the texts, so the range checks on count cover
    // both lists.
    m_colours.assign(static_cast<size_t>(texts.size()), QColor(Qt::white));
    m_current = -1;
    update();
}

QColor DayGridWidget::colour(int cell) const {
    return cell >= 0 && cell < count() ? m_colours[static_cast<size_t>(cell)] : QColor();
}

void DayGridWidget::setColour(int cell, const QColor& colour) {
    if (cell < 0 || cell >= count()) return;
    m_colours[static_cast<size_t>(cell)] = colour;
    update(cellRect(cell));
}

void DayGridWidget::setCurrent(int cell) {
    // Any cell out of range means there is no current cell (-1).
    m_current = cell >= 0 && cell < count() ? cell : -1;
    update();
}

QRect DayGridWidget::cellRect(int cell) const {
    if (cell < 0 || cell >= count()) return {};
    // Rows rounds up: for example, 31 cells give (31 + 6) / 7 = 5 rows.
    const int rows = Rows();
    const int column = cell % 7, row = cell / 7;
    // Edges spread over the whole widget, so the cells fill it however wide it is.
    const int left = width() * column / 7, right = width() * (column + 1) / 7;
    const int top = height() * row / rows, bottom = height() * (row + 1) / rows;
    return QRect(left, top, right - left, bottom - top);
}

void DayGridWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor line = palette().color(QPalette::Mid);
    for (int cell = 0; cell < count(); ++cell) {
        // A cell without text is no day, so it gets no fill, frame or text.
        if (m_texts[cell].isEmpty()) continue;
        const QRect r = cellRect(cell).adjusted(1, 1, -1, -1);
        p.fillRect(r, m_colours[static_cast<size_t>(cell)]);
        p.setPen(line);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, m_texts[cell]);
    }
    // The outline is drawn after all the cells so that it lies on top of them.
    if (m_current >= 0 && !m_texts[m_current].isEmpty()) {
        const QRect r = cellRect(m_current).adjusted(1, 1, -2, -2);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(r.adjusted(1, 1, 0, 0));
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = r.adjusted(4, 4, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

void DayGridWidget::Pick(int cell) {
    if (cell < 0 || cell >= count() || m_texts[cell].isEmpty() || cell == m_current) return;
    setCurrent(cell);
    emit picked(cell);
}

void DayGridWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    for (int cell = 0; cell < count(); ++cell)
        if (cellRect(cell).contains(event->position().toPoint())) Pick(cell);
}

void DayGridWidget::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -7;
            break;
        case Qt::Key_Down:
            step = 7;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // With no current cell (-1), Right tries cell 0 and Down tries cell 6. A step that lands out
    // of range or on a blank cell does nothing, so the arrow keys never jump over blanks.
    Pick(m_current + step);
}

}  // namespace ledrovo
