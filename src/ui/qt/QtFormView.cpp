/*
 * Turns a WindowTable into Qt widgets on a given window and answers the form's reads and writes of
 * a control by its row index. Rows are built in table order. m_widgets and m_texts hold one entry
 * per row in that same order, and Layout pairs each widget with its table row by that index.
 * Setters that could make a widget emit a signal block the widget's signals first. Accessors find
 * the widget's kind with qobject_cast; for a row of another kind they do nothing or return an
 * empty value.
 */
#include "ui/qt/QtFormView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "ui/qt/DayGridWidget.h"
#include "ui/qt/WrapCheckBox.h"

namespace ledrovo {
namespace {

QFont MakeFont(const FontInfo& f, const QFont& inherited) {
    // A row with no family keeps the inherited font whole. Otherwise only family, point size and
    // bold come from the row.
    if (f.family.empty()) return inherited;
    QFont font(QString::fromStdString(f.family));
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    return font;
}

QColor ToColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Lays the view out again whenever its window changes size.
class ResizeWatch : public QObject {
public:
    // The filter object is a child of the window and is deleted by the view's destructor.
    ResizeWatch(QWidget* window, QtFormView& view) : QObject(window), m_view(view) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) m_view.Layout();
        // Returning false lets the window handle its resize as usual after the layout.
        return false;
    }

private:
    QtFormView& m_view;
};

QDate ToQDate(Date d) {
    return QDate(Year(d), Month(d), Day(d));
}

QListWidgetItem* CheckItem(const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// A date pattern of the program ("dd-mm-yyyy") as Qt writes it: months are "MM" there.
QString QtDateFormat(const std::string& pattern) {
    // Lower-casing first also turns an upper-case "YYYY" or "DD" into Qt's "yyyy" and "dd". For
    // example, "DD-MM-YYYY" becomes "dd-mm-yyyy" and then "dd-MM-yyyy".
    QString format = QString::fromStdString(pattern).toLower();
    format.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return format;
}

// A two-line caption keeps its CR for the form; the widget shows a line break.
QString Caption(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace

QString DisplayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // CR LF must be replaced before a lone CR; the other order would turn each CR LF into two line
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QtFormView::QtFormView(QWidget* window, const WindowTable& table) : m_window(window), m_table(table) {
    window->setObjectName(QString::fromStdString(table.name));
    window->setWindowTitle(QString::fromStdString(table.caption));
    if (table.resizable) {
        // A resizable window's minimum size is its table size, so Layout never sees the window
        // smaller than the table.
        window->setMinimumSize(Tw(table.width), Tw(table.height));
        window->resize(Tw(table.width), Tw(table.height));
    } else {
        window->setFixedSize(Tw(table.width), Tw(table.height));
    }
    window->setFont(MakeFont(table.font, window->font()));
    if (table.filled) {
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, ToColor(table.background));
        window->setPalette(pal);
        window->setAutoFillBackground(true);
    }
    for (const ControlRow& c : table.controls) {
        // A parent is looked up among the rows already built, so it must come earlier in the
        // table; an index past them makes at() throw.
        QWidget* parent = c.parent < 0 ? window : m_widgets.at(static_cast<size_t>(c.parent));
        m_widgets.push_back(Build(c, parent));
        m_texts.push_back(c.caption);
    }
    // Buddies are set in a second pass because a label's buddy may be a row built after the label.
    for (size_t i = 0; i < table.controls.size(); ++i)
        if (table.controls[i].buddy >= 0)
            if (auto* label = qobject_cast<QLabel*>(m_widgets[i]))
                label->setBuddy(m_widgets.at(static_cast<size_t>(table.controls[i].buddy)));
    Layout();
    // Only a resizable window gets the resize watch.
    if (table.resizable) m_resizeWatch = new ResizeWatch(window, *this);
    if (table.centred)
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            // Worked example: a 400 by 300 window whose available area has its centre at (960,
            // 540) is moved to (760, 390).
            window->move(avail.center() - QPoint(window->width() / 2, window->height() / 2));
        }
}

QtFormView::~QtFormView() {
    delete m_resizeWatch;
}

QWidget* QtFormView::Build(const ControlRow& c, QWidget* parent) {
    const QString caption = Caption(c.caption);
    QWidget* w = nullptr;
    switch (c.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            if (c.style & kTransparent) label->setAttribute(Qt::WA_TranslucentBackground);
            if (c.style & kCentred) label->setAlignment(Qt::AlignCenter);
            if (c.style & kWrap) {
                label->setWordWrap(true);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            }
            w = label;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
            // With auto-default off, Enter in a dialog does not press whichever button has the
            // focus.
            button->setAutoDefault(false);
            w = button;
            break;
        }
        case ControlKind::Frame: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Box);
            frame->setFrameShadow(QFrame::Sunken);
            w = frame;
            break;
        }
        case ControlKind::DropDown: {
            auto* combo = new QComboBox(parent);
            for (const auto& item : c.items) combo->addItem(QString::fromStdString(item));
            w = combo;
            break;
        }
        case ControlKind::MultiList: {
            auto* list = new QListWidget(parent);
            for (const auto& item : c.items) list->addItem(QString::fromStdString(item));
            list->setSelectionMode(QAbstractItemView::MultiSelection);
            w = list;
            break;
        }
        case ControlKind::CheckList: {
            auto* list = new QListWidget(parent);
            for (const auto& item : c.items) list->addItem(CheckItem(QString::fromStdString(item)));
            // Wide enough for whole names: what does not fit is cut, never scrolled sideways.
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            w = list;
            break;
        }
        case ControlKind::CheckBox:
            w = (c.style & kWrap) ? new WrapCheckBox(caption, parent) : new QCheckBox(caption, parent);
            break;
        case ControlKind::DatePicker: {
            auto* date = new QDateEdit(parent);
            date->setCalendarPopup(true);
            date->setDisplayFormat(QtDateFormat(c.format));
            // The whole date must fit beside the drop-down button of a 1200-twip picker.
            date->setStyleSheet(
                "QDateEdit { padding-left: 1px; padding-right: 0px; }"
                "QDateEdit::drop-down { width: 13px; }");
            w = date;
            break;
        }
        case ControlKind::TextBox:
            // A text box starts with the row's caption as its text.
            w = new QLineEdit(caption, parent);
            break;
        case ControlKind::DayGrid:
            w = new DayGridWidget(parent);
            break;
        case ControlKind::LogBox: {
            auto* log = new QPlainTextEdit(parent);
            log->setReadOnly(true);
            log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // A log uses DisplayText, so a CR LF in the row's text becomes a single line break.
            log->setPlainText(DisplayText(c.caption));
            w = log;
            break;
        }
    }
    Design(w, c, parent);
    return w;
}

void QtFormView::Design(QWidget* w, const ControlRow& c, QWidget* parent) {
    w->setObjectName(QString::fromStdString(c.name));
    // The fallback is the parent's font, so a row with no font of its own matches the control it
    // sits in.
    w->setFont(MakeFont(c.font, parent->font()));
    if (!c.toolTip.empty()) w->setToolTip(QString::fromStdString(c.toolTip));
    if (c.style & kWhiteText) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        w->setPalette(pal);
    }
    if (c.style & kFilled) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, ToColor(c.background));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    // The table's place; an autosized label keeps its height and sizes its width to its text later.
    w->setGeometry(Tw(c.place.left), Tw(c.place.top), Tw(c.place.width), Tw(c.place.height));
    if (c.style & kHidden) w->setVisible(false);
}

void QtFormView::Layout() {
    // The growth is clamped at zero, so controls are never shifted toward the top-left.
    const int dx = std::max(0, m_window->width() - Tw(m_table.width));
    const int dy = std::max(0, m_window->height() - Tw(m_table.height));
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        const TwipsRect& r = m_table.controls[i].place;
        // Worked example: a 6000-twip-wide table gives Tw(6000) = 400 pixels; in a 500-pixel
        // window dx is 100. A control whose right edge shifts by dx and left edge by 0 grows 100
        // pixels wider; one with both edges shifted moves 100 pixels to the right.
        const EdgeShift s = ShiftOf(m_table, static_cast<int>(i), dx, dy);
        const QRect place(Tw(r.left) + s.left, Tw(r.top) + s.top, Tw(r.width) + s.right - s.left,
                          Tw(r.height) + s.bottom - s.top);
        // An autosized label keeps the size its text gave it; only its top-left corner follows the
        // layout.
        if (m_table.controls[i].style & kAutoSize)
            m_widgets[i]->move(place.topLeft());  // sized to its text
        else
            m_widgets[i]->setGeometry(place);
    }
}

std::string QtFormView::Title() const {
    return m_window->windowTitle().toStdString();
}
void QtFormView::SetTitle(const std::string& title) {
    m_window->setWindowTitle(QString::fromStdString(title));
}

std::string QtFormView::Text(int c) const {
    // A line edit reports what the user typed. Every other control reports the caption last stored
    // by the table or SetText.
    if (auto* edit = As<QLineEdit>(c)) return edit->text().toStdString();
    return m_texts.at(static_cast<size_t>(c));
}

void QtFormView::SetText(int c, const std::string& text) {
    // The caption is stored for every row, even for kinds whose display is not changed below, so
    // Text returns it later.
    m_texts.at(static_cast<size_t>(c)) = text;
    QWidget* w = Widget(c);
    if (auto* log = qobject_cast<QPlainTextEdit*>(w)) {
        log->setPlainText(DisplayText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(text));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(Caption(text));
        // An autosized label takes its width from its new text; Layout then moves it without
        // resizing it.
        if (m_table.controls.at(static_cast<size_t>(c)).style & kAutoSize) label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(Caption(text));
    }
}

bool QtFormView::Visible(int c) const {
    // isVisibleTo reports the control's own visibility even while the window itself is hidden.
    return Widget(c)->isVisibleTo(m_window);
}
void QtFormView::SetVisible(int c, bool visible) {
    Widget(c)->setVisible(visible);
}
bool QtFormView::Enabled(int c) const {
    return Widget(c)->isEnabled();
}
void QtFormView::SetEnabled(int c, bool enabled) {
    Widget(c)->setEnabled(enabled);
}

bool QtFormView::Checked(int c) const {
    auto* box = As<QAbstractButton>(c);
    // A row that is not a button always reads as unchecked.
    return box && box->isChecked();
}

void QtFormView::SetChecked(int c, bool checked) {
    if (auto* box = As<QAbstractButton>(c)) {
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
}

int QtFormView::ListIndex(int c) const {
    if (auto* grid = As<DayGridWidget>(c)) return grid->current();
    if (auto* combo = As<QComboBox>(c)) return combo->currentIndex();
    if (auto* list = As<QListWidget>(c)) return list->currentRow();
    return -1;
}

void QtFormView::SetListIndex(int c, int index) {
    if (auto* grid = As<DayGridWidget>(c)) {
        grid->setCurrent(index);
    } else if (auto* combo = As<QComboBox>(c)) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    } else if (auto* list = As<QListWidget>(c)) {
        const QSignalBlocker block(list);
        // NoUpdate moves only the current row and leaves the selection as it is, which matters for
        // multi-select lists.
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    }
}

int QtFormView::ItemCount(int c) const {
    if (auto* grid = As<DayGridWidget>(c)) return grid->count();
    if (auto* combo = As<QComboBox>(c)) return combo->count();
    if (auto* list = As<QListWidget>(c)) return list->count();
    return 0;
}

QListWidgetItem* QtFormView::Item(int c, int item) const {
    auto* list = As<QListWidget>(c);
    return list ? list->item(item) : nullptr;
}

std::string QtFormView::ItemText(int c, int item) const {
    if (auto* grid = As<DayGridWidget>(c)) return grid->text(item).toStdString();
    if (auto* combo = As<QComboBox>(c)) return combo->itemText(item).toStdString();
    const QListWidgetItem* i = Item(c, item);
    return i ? i->text().toStdString() : std::string();
}

void QtFormView::SetItems(int c, const std::vector<std::string>& items) {
    if (auto* grid = As<DayGridWidget>(c)) {
        QStringList texts;
        for (const auto& text : items) texts.push_back(QString::fromStdString(text));
        // The grid's setItems also resets every colour to white and clears the current day.
        grid->setItems(texts);
    } else if (auto* list = As<QListWidget>(c)) {
        const QSignalBlocker block(list);
        list->clear();
        // Items are added through AddItem, so a check list gets checkable items. AddItem's own
        // blocker nests inside this one.
        for (const auto& text : items) AddItem(c, text);
    } else if (auto* combo = As<QComboBox>(c)) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const auto& text : items) combo->addItem(QString::fromStdString(text));
    }
}

void QtFormView::AddItem(int c, const std::string& text) {
    auto* list = As<QListWidget>(c);
    if (!list) return;
    const QSignalBlocker block(list);
    // The row's kind in the table, not the widget class, decides whether a new item gets a check
    // box; both list kinds are QListWidgets.
    const bool checkable = m_table.controls.at(static_cast<size_t>(c)).kind == ControlKind::CheckList;
    list->addItem(checkable ? CheckItem(QString::fromStdString(text))
                            : new QListWidgetItem(QString::fromStdString(text)));
}

void QtFormView::SetItemText(int c, int item, const std::string& text) {
    if (QListWidgetItem* i = Item(c, item)) {
        const QSignalBlocker block(i->listWidget());
        i->setText(QString::fromStdString(text));
    }
}

bool QtFormView::ItemSelected(int c, int item) const {
    const QListWidgetItem* i = Item(c, item);
    return i && i->isSelected();
}

void QtFormView::SetItemSelected(int c, int item, bool selected) {
    if (QListWidgetItem* i = Item(c, item)) {
        const QSignalBlocker block(i->listWidget());
        i->setSelected(selected);
    }
}

bool QtFormView::ItemChecked(int c, int item) const {
    const QListWidgetItem* i = Item(c, item);
    return i && i->checkState() == Qt::Checked;
}

void QtFormView::SetItemChecked(int c, int item, bool checked) {
    if (QListWidgetItem* i = Item(c, item)) {
        const QSignalBlocker block(i->listWidget());
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void QtFormView::SetItemColour(int c, int item, Rgb colour) {
    // Only day grids take item colours; any other row is left unchanged.
    if (auto* grid = As<DayGridWidget>(c)) grid->setColour(item, ToColor(colour));
}

Date QtFormView::DateValue(int c) const {
    const auto* date = As<QDateEdit>(c);
    // A row that is not a date picker gives a default Date.
    if (!date) return Date{};
    const QDate q = date->date();
    return MakeDate(q.year(), q.month(), q.day());
}

void QtFormView::SetDateValue(int c, Date d) {
    if (auto* date = As<QDateEdit>(c)) {
        const QSignalBlocker block(date);
        date->setDate(ToQDate(d));
    }
}

void QtFormView::ScrollToEnd(int c) {
    if (auto* log = As<QPlainTextEdit>(c)) log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

}  // namespace ledrovo
