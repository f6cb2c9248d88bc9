#pragma once
// Positions in the window tables are twips: 15 twips a pixel at 96 dpi.
#include <QRect>
#include <QWidget>

namespace ledrovo {

constexpr int Tw(int twips) { return (twips + 7) / 15; }

inline void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(QRect(Tw(left), Tw(top), Tw(width), Tw(height)));
}

}  // namespace ledrovo
