// The Qt windows as the user sees them, in the fonts that stand in for Tahoma and Arial here: every
// caption fits its control (no label, button, box, list entry or date cut), and no two controls that
// show at the same time overlap, for each exchange the main window can select. ctest runs these
// tests twice: at 100% and at 150% (QT_SCALE_FACTOR=1.5). Also the indices dialog's filter and the
// sessions window through their widgets. LEDROVO_SCREENSHOT_DIR=<folder> saves pictures of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "Settle.h"
#include "calendar/TradingCalendar.h"
#include "support/HolidayList.h"
#include "support/TestServices.h"
#include "ui/forms/MainForm.h"
#include "ui/qt/DayGridWidget.h"
#include "ui/qt/QtViews.h"
#include "ui/qt/WrapCheckBox.h"
using namespace ledrovo;

namespace {

using qttest::Settle;

// "100" or "150": the scale the tests run at, for the pictures' names.
std::string Scale() {
    // The device pixel ratio times 100, rounded: 1.5 gives "150" and 1.0 gives "100".
    return std::to_string(static_cast<int>(std::lround(qApp->devicePixelRatio() * 100)));
}

void Shot(QWidget& w, const std::string& name) {
    // Without the variable, no picture is taken and the widget is not even shown.
    const char* dir = std::getenv("LEDROVO_SCREENSHOT_DIR");
    if (!dir) return;
    w.show();
    // Showing the widget and letting events settle before grab gives the picture painted content;
    // a file name looks like qt-main-150.png.
    Settle(300);
    w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + "-" + Scale() + ".png"));
}

QString Plain(QString text) {
    // QString::remove takes out every '&', so a literal "&&" disappears entirely; it is used where
    // the measurement cannot apply TextShowMnemonic.
    return text.remove('&');
}

// Why a control's text does not fit it as the style draws it; empty when it fits.
std::string Misfit(QWidget* w) {
    // The control's own font metrics, so its font and the scale in use both count.
    const QFontMetrics fm = w->fontMetrics();
    // Either dimension being larger than the room counts as a misfit.
    const auto tooBig = [](const QRect& need, const QRect& room) {
        return need.width() > room.width() || need.height() > room.height();
    };
    const auto say = [](const QString& text, const QRect& need, const QRect& room) {
        return "\"" + text.toStdString() + "\" needs " + std::to_string(need.width()) + "x" +
               std::to_string(need.height()) + ", has " + std::to_string(room.width()) + "x" +
               std::to_string(room.height());
    };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QRect room = label->contentsRect();
        // TextShowMnemonic keeps a '&' from taking width, and word wrap, when on, lets the text
        // break so that only its height can grow past the room.
        const int flags =
            static_cast<int>(label->alignment()) | Qt::TextShowMnemonic | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect need = fm.boundingRect(room, flags, label->text());
        return tooBig(need, room) ? say(label->text(), need, room) : "";
    }
    // Checked ahead of the general button branch. The room starts 4 pixels right of the indicator
    // and covers the full height, and the caption wraps, so it fails only when the wrapped lines
    // are taller or a single word is wider than the room.
    if (auto* wrap = dynamic_cast<WrapCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(wrap);
        const QRect indicator = wrap->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, wrap);
        const int left = indicator.right() + 4;  // as the box paints its caption
        const QRect room(left, 0, wrap->width() - left, wrap->height());
        const QRect need =
            fm.boundingRect(room, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, Plain(wrap->text()));
        return tooBig(need, room) ? say(wrap->text(), need, room) : "";
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        // Check boxes measure against the style's contents rect for a check box, push buttons
        // against the one for a push button, both with the text centred.
        const bool box = qobject_cast<QCheckBox*>(button) != nullptr;
        const QRect room = button->style()->subElementRect(
            box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &opt, button);
        const QRect need = fm.boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
        return tooBig(need, room) ? say(button->text(), need, room) : "";
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        const QRect room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        // Every entry is compared, not only the current one, and only by width, against the edit
        // field: the longest entry must fit.
        for (int i = 0; i < combo->count(); ++i) {
            const QRect need = fm.boundingRect(combo->itemText(i));
            if (need.width() > room.width()) return say(combo->itemText(i), need, room);
        }
        return "";
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        // Where the view draws an entry's text beside its box: a text wider than that is cut.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            QStyleOptionViewItem opt;
            opt.initFrom(list);
            // One row tall: the font height plus 4.
            opt.rect = QRect(0, 0, list->viewport()->width(), fm.height() + 4);
            opt.text = item->text();
            opt.features = QStyleOptionViewItem::HasDisplay;
            // Only entries that carry a check state get the indicator, which narrows the room left
            // for their text.
            if (item->data(Qt::CheckStateRole).isValid()) opt.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect room = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, list);
            const QRect need = fm.boundingRect(item->text()).adjusted(0, 0, 2 * margin, 0);
            if (need.width() > room.width()) return say(item->text(), need, room);
        }
        return "";
    }
    if (auto* date = qobject_cast<QDateEdit*>(w)) {
        const QLineEdit* edit = date->findChild<QLineEdit*>();
        // A fixed sample text is measured instead of the date shown, so the result does not depend
        // on today; it is compared with the inner line edit's contents.
        const QRect need = edit->fontMetrics().boundingRect("28-12-2026");
        return need.width() > edit->contentsRect().width() ? say("28-12-2026", need, edit->contentsRect()) : "";
    }
    if (auto* grid = qobject_cast<DayGridWidget*>(w)) {
        for (int cell = 0; cell < grid->count(); ++cell) {
            // Each cell loses 5 pixels on the left and right and 3 at the top and bottom before
            // its text is measured.
            const QRect room = grid->cellRect(cell).adjusted(5, 3, -5, -3);
            const QRect need = fm.boundingRect(grid->text(cell));
            if (tooBig(need, room)) return say(grid->text(cell), need, room);
        }
    }
    return "";
}

// Every control of the table that shows fits its text, lies inside its container and overlaps no
// other that shows beside it.
void ExpectLaidOut(QWidget& window, const WindowTable& table, const std::string& when) {
    std::vector<QWidget*> widgets;
    for (const ControlRow& c : table.controls)
        widgets.push_back(window.findChild<QWidget*>(QString::fromStdString(c.name)));
    for (size_t i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i];
        ASSERT_NE(w, nullptr) << table.controls[i].name;
        // Hidden controls are skipped both for fit and for overlap.
        if (!w->isVisibleTo(&window)) continue;
        EXPECT_EQ(Misfit(w), "") << table.controls[i].name << " " << when;
        // Geometry is relative to the parent, so the container's rect starts at the origin.
        EXPECT_TRUE(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()))
            << table.controls[i].name << " outside its container " << when;
        // With j greater than i, each pair is tested once, and only between controls under the
        // same parent, since the rects of controls under different parents are not comparable.
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            QWidget* o = widgets[j];
            if (o->parentWidget() != w->parentWidget() || !o->isVisibleTo(&window)) continue;
            EXPECT_FALSE(w->geometry().intersects(o->geometry()))
                << table.controls[i].name << " and " << table.controls[j].name << " overlap " << when;
        }
    }
}

class QtLayout : public ::testing::Test {
protected:
    void Start(Exchange exchange) {
        // Writing the exchange's position as DefaultExchange lets Load select it without asking;
        // StartUp runs before the form is made from t.services.
        EXPECT_TRUE(t.settings.Write("DefaultExchange", std::to_string(PositionOf(exchange))));
        t.StartUp();
        form = std::make_unique<MainForm>(t.services, QtMainViews());
        form->Load();
    }
    QWidget& Window() { return dynamic_cast<QWidget&>(form->View()); }

    testsupport::TestServices t;
    std::unique_ptr<MainForm> form;
};

}  // namespace

TEST_F(QtLayout, MainWindowCaptionsFitForEveryExchange) {
    // The window is shown and settled before measuring, so the layout has been applied.
    Start(Exchange::NSE);
    Window().show();
    Settle();
    for (const Exchange exchange : {Exchange::BSE, Exchange::FO, Exchange::NSE}) {
        form->SelectSource(exchange);
        const std::string when = "with " + std::string(Profile(exchange).token) + " at " + Scale() + "%";
        // Each of the three exchanges is tried with each of the three index captions, nine layouts
        // in all, each with its CR break.
        for (const char* indices : {"&Indices\rSelected", "&Indices\rALL", "&Indices\rNone"}) {
            form->View().SetText(MainCtl::cmdIndex, indices);
            ExpectLaidOut(Window(), MainWindowTable(), when);
        }
    }
    Shot(Window(), "qt-main");
    // The other caption of that button gets its own check.
    form->View().SetText(MainCtl::cmdAmiError, "F&older");
    ExpectLaidOut(Window(), MainWindowTable(), "with the Folder button");
}

TEST_F(QtLayout, ProgressWindowCaptionsFit) {
    Start(Exchange::NSE);
    ArchivePasswords passwords([] { return std::string(); });
    // The stub download returns an empty result and the password source returns an empty string;
    // only the layout of the view from the main window's factory is checked, and nothing is
    // downloaded.
    ProgressForm progress([](RunSinks&) { return DownloadResult{}; }, passwords, t.services.today,
                          [this](ProgressForm& f) { return form->View().NewProgressView(f); });
    ExpectLaidOut(dynamic_cast<QWidget&>(progress.View()), ProgressWindowTable(), "at " + Scale() + "%");
}

// Typing in the filter narrows the list; a tick given there stays with its name when the filter is
// cleared and the entries saved. Every name of the list shows whole, and the lists grow with the
// dialog.
TEST_F(QtLayout, IndexDialogFilterAndWholeNames) {
    Start(Exchange::NSE);
    IndexForm& index = form->IndexWindow();
    auto& dialog = dynamic_cast<QDialog&>(index.View());
    auto* names = dialog.findChild<QListWidget*>("lstIndex");
    auto* aliases = dialog.findChild<QListWidget*>("lstAlias");
    auto* filter = dialog.findChild<QLineEdit*>("txtFilter");
    auto* count = dialog.findChild<QLabel*>("lblCount");
    dialog.show();
    Settle();
    EXPECT_EQ(names->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The full list holds 172 names and nothing is ticked yet.
    ASSERT_EQ(names->count(), 172);
    ExpectLaidOut(dialog, IndexWindowTable(), "at " + Scale() + "%");
    EXPECT_EQ(count->text(), "0 of 172 ticked");

    // Typing filters the list regardless of case and leaves a single entry.
    QTest::keyClicks(filter, "midcap SEL");
    ASSERT_EQ(names->count(), 1);
    EXPECT_EQ(names->item(0)->text(), "Nifty Midcap Select");
    // The alias answer has to be queued before the tick, because the tick asks for it.
    t.prompts.inputs = {"MIDSEL"};
    names->item(0)->setCheckState(Qt::Checked);  // the user's tick
    EXPECT_EQ(aliases->item(0)->text(), "MIDSEL");
    filter->clear();
    QTest::keyClicks(filter, "Midcap");
    // Nine names match the new filter, while the counter still counts ticks over all 172 entries.
    EXPECT_EQ(names->count(), 9);
    EXPECT_EQ(count->text(), "1 of 172 ticked");
    Shot(dialog, "qt-indices-filtered");

    // Clearing is done with keys, as a user would clear it, and brings back all 172 rows.
    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Delete);
    ASSERT_EQ(names->count(), 172);
    int row = -1;
    // The row is looked up by name because its position in the full list differs from its position
    // in the filtered one.
    for (int i = 0; i < names->count(); ++i)
        if (names->item(i)->text() == "Nifty Midcap Select") row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(names->item(row)->checkState(), Qt::Checked);
    EXPECT_EQ(aliases->item(row)->text(), "MIDSEL");
    // Only the ticked row has an alias; every other alias is empty.
    for (int i = 0; i < names->count(); ++i)
        if (i != row) EXPECT_EQ(aliases->item(i)->text(), "") << names->item(i)->text().toStdString();

    // Larger: the names' list takes two thirds of the growth, the buttons keep to the bottom.
    const QRect before = names->geometry(), aliasesBefore = aliases->geometry();
    auto* save = dialog.findChild<QPushButton*>("cmdSave");
    const int saveBottom = dialog.height() - save->geometry().bottom();
    // Growing by 300 across and 200 down: the names list widens by 201, the alias list moves 201
    // to the right while its right edge moves 300 (so it widens by 99), the names list grows the
    // full 200 in height, and the gap under Save stays the same.
    dialog.resize(dialog.width() + 300, dialog.height() + 200);
    Settle();
    EXPECT_EQ(names->width(), before.width() + 201);
    EXPECT_EQ(aliases->x(), aliasesBefore.x() + 201);
    EXPECT_EQ(aliases->geometry().right(), aliasesBefore.right() + 300);
    EXPECT_EQ(names->height(), before.height() + 200);
    EXPECT_EQ(dialog.height() - save->geometry().bottom(), saveBottom);
    // Shrinking stops at the table's designed size, converted with Tw.
    dialog.resize(10, 10);  // never smaller than designed
    Settle();
    EXPECT_EQ(dialog.size(), QSize(Tw(IndexWindowTable().width), Tw(IndexWindowTable().height)));

    // Save stores the alias under the ticked name; a neighbouring name that was not ticked stays
    // empty.
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
    EXPECT_EQ(t.settings.Read("Nifty Midcap Select"), "MIDSEL");
    EXPECT_EQ(t.settings.Read("Nifty Midcap 150"), "");
}

// The sessions window from the main window's button: a month painted from the ledger, a click on a
// day shows its details, the boxes store their settings; its captions fit.
TEST_F(QtLayout, SessionsWindowFromTheMainWindow) {
    const Date today = MakeDate(2024, 3, 20);
    // The clock is fixed before Start, so the window and the grid work from that day.
    t.services.today = [today] { return today; };
    Start(Exchange::NSE);
    testsupport::WriteFile(HolidayFilePath(t.DataFolder(Exchange::NSE), 2024),
                           testsupport::HolidayListReply({"08-Mar-2024", "25-Mar-2024", "29-Mar-2024"}));
    {
        // The ledger handle lives only in this block and is released before the window opens.
        auto ledger = Ledger::Open(LedgerPath(t.services.folders.dataRoot));
        ASSERT_TRUE(ledger) << ledger.error();
        std::vector<DateRecord> rows;
        // Nine days fetched, each with one file and its row count, plus one failed day and one day
        // that was not published.
        for (int d : {1, 6, 7, 11, 12, 13, 14, 15, 18})
            rows.push_back({MakeDate(2024, 3, d),
                            DateOutcome::Completed,
                            "",
                            "",
                            {{"https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_202403" +
                                  std::string(d < 10 ? "0" : "") + std::to_string(d) + "_F_0000.csv.zip",
                              210000, std::string(64, 'a'), 2412, "nse-equity 1"}}});
        rows.push_back({MakeDate(2024, 3, 4), DateOutcome::Failed, "HTTP 404"});
        rows.push_back({MakeDate(2024, 3, 5), DateOutcome::NotPublished, "not published by 23:30"});
        ASSERT_TRUE((*ledger)->RecordDates(Exchange::NSE, rows));
    }
    std::string details, title;
    bool shown = false;
    // The click on cmdSessions blocks in the modal dialog's loop, so this zero-delay timer runs
    // inside that loop, inspects the dialog and closes it, letting the click return; a fatal check
    // in it ends only the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        title = dialog->windowTitle().toStdString();
        ExpectLaidOut(*dialog, SessionsWindowTable(), "at " + Scale() + "%");
        auto* grid = dialog->findChild<DayGridWidget*>("grdDays");
        EXPECT_EQ(grid->colour(4), QColor(120, 200, 120));  // the 1st, fetched
        EXPECT_EQ(grid->colour(7), QColor(235, 105, 95));   // the 4th, failed
        // A click on a cell fills lblDay with that day's details, and the second click moves on to
        // the failed day.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(4).center());
        details = dialog->findChild<QLabel*>("lblDay")->text().toStdString();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(7).center());
        dialog->findChild<QCheckBox*>("chkAdjustHistory")->click();
        Shot(*dialog, "qt-sessions");
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    QTest::mouseClick(Window().findChild<QPushButton*>("cmdSessions"), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Sessions - NSE");
    // Only the text before "\nRecorded" is compared.
    EXPECT_EQ(details.substr(0, details.find("\nRecorded")),
              "Friday 01-03-2024: fetched\nBhavCopy_NSE_CM_0_0_0_20240301_F_0000.csv.zip: 2412 rows from nse-equity 1");
    EXPECT_EQ(t.settings.Read("AdjustHistory"), "1");
    // Close must leave no modal window behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
