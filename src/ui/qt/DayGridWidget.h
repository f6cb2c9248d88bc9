#pragma once
// A day grid as a Qt widget: cells in seven columns, each painted in its colour with its text; a
// cell without text is no day and is left blank. The current cell is outlined; a click or the arrow
// keys pick another day and report it.
#include <QColor>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace ledrovo {

class DayGridWidget : public QWidget {
    Q_OBJECT
public:
    explicit DayGridWidget(QWidget* parent);

    int count() const { return static_cast<int>(m_texts.size()); }
    QString text(int cell) const { return cell >= 0 && cell < count() ? m_texts[cell] : QString(); }
    void setItems(const QStringList& texts);
    QColor colour(int cell) const;
    void setColour(int cell, const QColor& colour);
    int current() const { return m_current; }
    void setCurrent(int cell);
    // Where a cell is drawn, in the widget.
    QRect cellRect(int cell) const;

signals:
    // The user picked a day (the current cell has changed to it).
    void picked(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Rows() const { return (count() + 6) / 7; }
    void Pick(int cell);

    QStringList m_texts;
    std::vector<QColor> m_colours;
    int m_current = -1;
};

}  // namespace ledrovo
