#pragma once
// A check box whose caption wraps inside its box when it is too long for one line, as the
// layout of the main window expects of its narrow, tall check boxes.
#include <QCheckBox>
#include <QPainter>
#include <QStyleOptionButton>

namespace ledrovo {

class WrapCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        QStyleOptionButton box = opt;
        box.rect = indicator;
        box.rect.moveTop((height() - indicator.height()) / 2);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        const int left = indicator.right() + 4;
        const QRect textRect(left, 0, width() - left, height());
        QString shown = text();
        const bool hasMnemonic = shown.contains('&');
        shown.remove('&');  // access keys are served by the button; draw the caption plain
        (void)hasMnemonic;
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, shown);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = p.boundingRect(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, shown);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace ledrovo
