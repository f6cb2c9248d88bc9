#include "ui/qt/QtFormView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include "ui/qt/WrapCheckBox.h"

namespace ledrovo {
namespace {

QFont MakeFont(const FontInfo& f, const QFont& inherited) {
    if (f.family.empty()) return inherited;
    QFont font(QString::fromStdString(f.family));
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    return font;
}

QColor ToColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

void Place(QWidget* w, const TwipsRect& r) {
    w->setGeometry(Tw(r.left), Tw(r.top), Tw(r.width), Tw(r.height));
}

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
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QtFormView::QtFormView(QWidget* window, const WindowTable& table) : m_window(window), m_table(table) {
    window->setObjectName(QString::fromStdString(table.name));
    window->setWindowTitle(QString::fromStdString(table.caption));
    window->setFixedSize(Tw(table.width), Tw(table.height));
    window->setFont(MakeFont(table.font, window->font()));
    if (table.filled) {
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, ToColor(table.background));
        window->setPalette(pal);
        window->setAutoFillBackground(true);
    }
    for (const ControlRow& c : table.controls) {
        QWidget* parent = c.parent < 0 ? window : m_widgets.at(static_cast<size_t>(c.parent));
        m_widgets.push_back(Build(c, parent));
        m_texts.push_back(c.caption);
    }
    for (size_t i = 0; i < table.controls.size(); ++i)
        if (table.controls[i].buddy >= 0)
            if (auto* label = qobject_cast<QLabel*>(m_widgets[i]))
                label->setBuddy(m_widgets.at(static_cast<size_t>(table.controls[i].buddy)));
    if (table.centred)
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            window->move(avail.center() - QPoint(window->width() / 2, window->height() / 2));
        }
}

QWidget* QtFormView::Build(const ControlRow& c, QWidget* parent) {
    const QString caption = Caption(c.caption);
    QWidget* w = nullptr;
    switch (c.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            if (c.style & kTransparent) label->setAttribute(Qt::WA_TranslucentBackground);
            w = label;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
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
        case ControlKind::LogBox: {
            auto* log = new QPlainTextEdit(parent);
            log->setReadOnly(true);
            log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    Place(w, c.place);
    if (c.style & kHidden) w->setVisible(false);
}

std::string QtFormView::Title() const {
    return m_window->windowTitle().toStdString();
}
void QtFormView::SetTitle(const std::string& title) {
    m_window->setWindowTitle(QString::fromStdString(title));
}

std::string QtFormView::Text(int c) const {
    return m_texts.at(static_cast<size_t>(c));
}

void QtFormView::SetText(int c, const std::string& text) {
    m_texts.at(static_cast<size_t>(c)) = text;
    QWidget* w = Widget(c);
    if (auto* log = qobject_cast<QPlainTextEdit*>(w)) {
        log->setPlainText(DisplayText(text));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(Caption(text));
        if (m_table.controls.at(static_cast<size_t>(c)).style & kAutoSize) label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(Caption(text));
    }
}

bool QtFormView::Visible(int c) const {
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
    return box && box->isChecked();
}

void QtFormView::SetChecked(int c, bool checked) {
    if (auto* box = As<QAbstractButton>(c)) {
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
}

int QtFormView::ListIndex(int c) const {
    if (auto* combo = As<QComboBox>(c)) return combo->currentIndex();
    if (auto* list = As<QListWidget>(c)) return list->currentRow();
    return -1;
}

void QtFormView::SetListIndex(int c, int index) {
    if (auto* combo = As<QComboBox>(c)) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    } else if (auto* list = As<QListWidget>(c)) {
        const QSignalBlocker block(list);
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    }
}

int QtFormView::ItemCount(int c) const {
    if (auto* combo = As<QComboBox>(c)) return combo->count();
    if (auto* list = As<QListWidget>(c)) return list->count();
    return 0;
}

QListWidgetItem* QtFormView::Item(int c, int item) const {
    auto* list = As<QListWidget>(c);
    return list ? list->item(item) : nullptr;
}

std::string QtFormView::ItemText(int c, int item) const {
    if (auto* combo = As<QComboBox>(c)) return combo->itemText(item).toStdString();
    const QListWidgetItem* i = Item(c, item);
    return i ? i->text().toStdString() : std::string();
}

void QtFormView::SetItems(int c, const std::vector<std::string>& items) {
    if (auto* list = As<QListWidget>(c)) {
        const QSignalBlocker block(list);
        list->clear();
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

Date QtFormView::DateValue(int c) const {
    const auto* date = As<QDateEdit>(c);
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
