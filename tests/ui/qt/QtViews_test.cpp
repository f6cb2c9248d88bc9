// The Qt windows show what their forms ask: names, captions, places and fonts from the control
// tables, user actions reaching the forms, and the progress window modal for the whole run.
// LEDROVO_SCREENSHOT_DIR=<folder> saves a picture of each window for a person to look at.
#include "ui/qt/QtViews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "Settle.h"
#include "support/TestServices.h"
#include "ui/forms/MainForm.h"
using namespace ledrovo;

namespace {

using qttest::Settle;

void Shot(QWidget& w, const std::string& name) {
    const char* dir = std::getenv("LEDROVO_SCREENSHOT_DIR");
    if (!dir) return;
    w.show();
    Settle(300);
    w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

// Every control of a table is a widget of that name, at its place.
void ExpectTable(QWidget& window, const WindowTable& table) {
    EXPECT_EQ(window.objectName().toStdString(), table.name);
    EXPECT_EQ(window.size(), QSize(Tw(table.width), Tw(table.height)));
    // Fixed, or, for a window the user may enlarge, never smaller than its table.
    if (table.resizable)
        EXPECT_EQ(window.minimumSize(), window.size());
    else
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
    for (const ControlRow& c : table.controls) {
        auto* w = window.findChild<QWidget*>(QString::fromStdString(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        const QRect place(Tw(c.place.left), Tw(c.place.top), Tw(c.place.width), Tw(c.place.height));
        if (c.style & kAutoSize) {  // sized to its text
            EXPECT_EQ(w->pos(), place.topLeft()) << c.name;
        } else {
            EXPECT_EQ(w->geometry(), place) << c.name;
        }
        EXPECT_EQ(w->toolTip().toStdString(), c.toolTip) << c.name;
        if (!c.font.family.empty()) EXPECT_EQ(w->font().family().toStdString(), c.font.family) << c.name;
    }
}

class QtViews : public ::testing::Test {
protected:
    void Start(Exchange exchange) {
        EXPECT_TRUE(t.settings.Write("DefaultExchange", std::to_string(PositionOf(exchange))));
        t.StartUp();
        form = std::make_unique<MainForm>(t.services, QtMainViews());
        form->Load();
    }
    QWidget& Window() { return dynamic_cast<QWidget&>(form->View()); }
    template <class T>
    T* Find(const char* name) {
        return Window().findChild<T*>(name);
    }

    testsupport::TestServices t;
    std::unique_ptr<MainForm> form;
};

}  // namespace

TEST_F(QtViews, MainWindowIsBuiltFromItsTable) {
    Start(Exchange::NSE);
    ExpectTable(Window(), MainWindowTable());
    EXPECT_EQ(Window().size(), QSize(429, 150));
    EXPECT_EQ(Find<QPushButton>("cmdDownload")->geometry(), QRect(357, 38, 60, 42));
    EXPECT_EQ(Window().windowTitle(), "Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter");
    EXPECT_EQ(Find<QComboBox>("cboSource")->itemText(2), "F&O");
    EXPECT_EQ(Find<QComboBox>("cboDownloadOption")->itemText(2), "Download EOD Data Only");
    // The two-line caption keeps its CR for the run; the button shows a line break.
    EXPECT_EQ(Find<QPushButton>("cmdIndex")->text(), "&Indices\nNone");
    EXPECT_EQ(Find<QPushButton>("cmdAmiError")->text(), "E&rror?");
    EXPECT_FALSE(Find<QPushButton>("cmdExportToAmi")->isEnabled());
    EXPECT_TRUE(Find<QListWidget>("cboFilter")->isVisibleTo(&Window()));
    EXPECT_FALSE(Find<QCheckBox>("chkScriptName")->isVisibleTo(&Window()));
    EXPECT_EQ(Find<QLabel>("lblFrom")->buddy(), Find<QDateEdit>("txtFrom"));
    // The whole date fits beside the drop-down button.
    for (const char* name : {"txtFrom", "txtTo"}) {
        auto* picker = Find<QDateEdit>(name);
        picker->setDate(QDate(2026, 12, 28));
        auto* edit = picker->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_LE(edit->fontMetrics().horizontalAdvance("28-12-2026"), edit->contentsRect().width()) << name;
    }
    Shot(Window(), "main-nse");
}

TEST_F(QtViews, UserActionsReachTheMainForm) {
    Start(Exchange::NSE);
    auto* source = Find<QComboBox>("cboSource");
    source->setCurrentIndex(PositionOf(Exchange::FO));
    emit source->activated(PositionOf(Exchange::FO));  // the user's pick
    EXPECT_EQ(form->SelectedExchange(), Exchange::FO);
    EXPECT_FALSE(Find<QComboBox>("cboDownloadOption")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>("chkOptionData")->isVisibleTo(&Window()));
    Find<QCheckBox>("chkOptionData")->click();
    EXPECT_EQ(t.settings.Read("OptionData"), "1");
    Shot(Window(), "main-fo");
    source->setCurrentIndex(PositionOf(Exchange::BSE));
    emit source->activated(PositionOf(Exchange::BSE));
    EXPECT_TRUE(Find<QCheckBox>("chkScriptName")->isVisibleTo(&Window()));
    Shot(Window(), "main-bse");
}

TEST_F(QtViews, ProgressWindowIsModalForTheWholeRun) {
    Start(Exchange::NSE);
    bool visibleAfterStop = false, modalAfterStop = false;
    QDialog* shown = nullptr;
    ArchivePasswords passwords([&] { return t.prompts.InputBox("Please Enter The Password!", "Ledrovo"); });
    ProgressForm progress(
        [&](RunSinks& sinks) {
            QDialog& dialog = *shown;
            for (int d = 7; d <= 11; ++d) sinks.events.Emit(event::DateCompleted{MakeDate(2011, 3, d), {}});
            sinks.events.Emit(event::DateSkipped{MakeDate(2011, 3, 12), event::DateSkipped::Why::Weekend});
            sinks.watchdog.Arm();
            EXPECT_EQ(dialog.findChild<QTimer*>("Timer1")->interval(), 65356);
            dialog.close();  // the close box: a stop, but the run goes on to its end
            Settle();
            visibleAfterStop = dialog.isVisible();
            modalAfterStop = QApplication::activeModalWidget() == &dialog;
            sinks.watchdog.Disarm();
            sinks.events.Emit(event::RunFinished{true});
            return DownloadResult{};
        },
        passwords, t.services.today, [this](ProgressForm& f) { return form->View().NewProgressView(f); });
    auto& dialog = dynamic_cast<QDialog&>(progress.View());
    shown = &dialog;
    ExpectTable(dialog, ProgressWindowTable());
    EXPECT_EQ(dialog.windowTitle(), "Download Progress...");
    EXPECT_EQ(dialog.font().family(), "Tahoma");
    auto* log = dialog.findChild<QPlainTextEdit*>("txtDownloadProgress");
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(log->toPlainText(), "DownloadProgress");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), QString(50, '>'));

    progress.Show();
    EXPECT_TRUE(progress.StopRequested());
    EXPECT_TRUE(visibleAfterStop);
    EXPECT_TRUE(modalAfterStop);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog.findChild<QPushButton*>("cmdStopDownload")->text(), "E&xit");
    Shot(dialog, "progress");
}

TEST_F(QtViews, IndexDialogListsReachTheIndexForm) {
    Start(Exchange::NSE);
    IndexForm& index = form->IndexWindow();
    auto& dialog = dynamic_cast<QDialog&>(index.View());
    ExpectTable(dialog, IndexWindowTable());
    EXPECT_EQ(dialog.windowTitle(), "Indices Configuration");
    auto* names = dialog.findChild<QListWidget*>("lstIndex");
    auto* aliases = dialog.findChild<QListWidget*>("lstAlias");
    ASSERT_EQ(names->count(), 8 + 164);  // the nine's NSE eight, then the closing file's others
    // The lists scroll together, row beside row (scroll ranges exist once the dialog is laid out).
    dialog.show();
    QCoreApplication::processEvents();
    names->verticalScrollBar()->setValue(40);
    ASSERT_EQ(names->verticalScrollBar()->value(), 40);
    EXPECT_EQ(aliases->verticalScrollBar()->value(), 40);
    aliases->verticalScrollBar()->setValue(0);
    EXPECT_EQ(names->verticalScrollBar()->value(), 0);
    dialog.hide();
    // A tick by the keyboard asks for the alias; the alias list follows.
    t.prompts.inputs = {"NIFTY"};
    names->setCurrentRow(7);
    QTest::keyClick(names, Qt::Key_Space);
    ASSERT_EQ(t.prompts.Count("input"), 1);
    EXPECT_EQ(aliases->item(7)->text(), "NIFTY");
    EXPECT_EQ(aliases->item(7)->checkState(), Qt::Checked);
    // The alias item's own box goes back to its index's tick.
    aliases->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(aliases->item(0)->checkState(), Qt::Unchecked);
    // A click on an index moves the alias cursor; a double click renames a ticked alias.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(7)).center());
    EXPECT_EQ(aliases->currentRow(), 7);
    t.prompts.inputs = {"N50"};
    const QPoint at = aliases->visualItemRect(aliases->item(7)).center();
    QTest::mouseClick(aliases->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(aliases->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(aliases->item(7)->text(), "N50");
    Shot(dialog, "indices");
}
