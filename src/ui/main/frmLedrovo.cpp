/*
 * Builds the main window with Qt and carries its behaviour. The constructor lays out every control
 * in twips and wires the signals, and Form_Load runs the start-up steps through LoadSteps. The
 * handlers act on shared modLedrovo state and on stored settings. An exchange pick goes through
 * cboSource_Click, which checks it, remembers it in the list's Tag property and shows only the
 * controls that exchange uses. In automatic mode LoadSteps clicks Download, Export and Exit in
 * turn, and cmdExit_Click ends the event loop with a status taken from gRunFailed.
 */
#include "ui/main/frmLedrovo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSignalBlocker>

#include "app/Prompts.h"
#include "app/modLedrovo.h"
#include "settings/modRegister.h"
#include "indices/frmIndex.h"
#include "ui/main/Twips.h"
#include "ui/main/WrapCheckBox.h"

namespace ledrovo {
namespace {
// Builds a font from family, point size and weight; setPointSizeF is used so that fractional sizes
// such as 8.25 are kept.
QFont Font(const char* family, double points, bool bold = false) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Labels get a translucent background, so the window's or the frame's fill shows behind the text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// Sets the object name and hands back the same pointer, so a control is created, named and stored
// in one statement.
template <class T>
T* Named(T* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// Date and QDate convert into each other field by field, through year, month and day.
QDate ToQDate(Date d) { return QDate(Year(d), Month(d), Day(d)); }
Date FromQDate(const QDate& q) { return MakeDate(q.year(), q.month(), q.day()); }

constexpr char kCaution[] =
    "Caution!!!\r\rIt is recomended to take BACKUP First. As this setting should be applied on NEW database or "
    "FIRST Time\r\rThis setting will swap symbol name with FULL Name or CODE or vice-versa.  If you already have "
    "data for BSE then this will make your database inconsistance when exported resulting two symbol name having "
    "bse code & full name.\r\rAre You Sure?";
}  // namespace

frmLedrovo::~frmLedrovo() = default;

frmLedrovo::frmLedrovo(QWidget* parent) : QWidget(parent) {
    setObjectName("frmLedrovo");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Tw rounds to the nearest pixel: (5730 + 7) / 15 = 382 and (2190 + 7) / 15 = 146.
    setFixedSize(Tw(5730), Tw(2190));
    setFont(Font("Tahoma", 8.25));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    setPalette(pal);
    // Without auto-fill, the palette's window colour would not be painted.
    setAutoFillBackground(true);

    const QFont arialBold = Font("Arial", 9.75, true);
    QPalette white;
    white.setColor(QPalette::WindowText, Qt::white);

    lblDatabase = MakeLabel(this, "lblDatabase", "Database:", arialBold);
    lblDatabase->setPalette(white);
    PlaceTwips(lblDatabase, 75, 30, 945, 240);
    lblDatabaseName = MakeLabel(this, "lblDatabaseName", "AmiBroker Database Name will be shown here ... ", font());
    lblDatabaseName->setPalette(white);
    PlaceTwips(lblDatabaseName, 1125, 60, 3900, 195);
    cmdAmiError = Named(new QPushButton("F&older", this), "cmdAmiError");
    PlaceTwips(cmdAmiError, 5070, 15, 630, 300);

    // Frame1 is the parent of the exchange, date, filter and option controls, so their places are
    // measured from its corner.
    Frame1 = Named(new QFrame(this), "Frame1");
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    QPalette framePal = Frame1->palette();
    framePal.setColor(QPalette::Window, QColor(0, 192, 192));
    Frame1->setPalette(framePal);
    Frame1->setAutoFillBackground(true);
    PlaceTwips(Frame1, 45, 315, 5625, 1275);

    // The entry order matters: cboSource_Click takes the current index as the exchange number.
    cboSource = Named(new QComboBox(Frame1), "cboSource");
    cboSource->addItems({"NSE", "BSE", "F&O", "MCX", "NCDEX"});
    cboSource->setFont(Font("Tahoma", 9));
    PlaceTwips(cboSource, 75, 180, 1170, 330);
    cboDownloadOption = Named(new QComboBox(Frame1), "cboDownloadOption");
    cboDownloadOption->addItems({"Download EOD+Indices Data", "Download Indices Data Only", "Download EOD Data Only"});
    cboDownloadOption->setFont(Font("Tahoma", 9));
    PlaceTwips(cboDownloadOption, 1275, 180, 4275, 330);

    lblFrom = MakeLabel(Frame1, "lblFrom", "&From:", arialBold);
    PlaceTwips(lblFrom, 1290, 570, 615, 240);
    txtFrom = Named(new QDateEdit(Frame1), "txtFrom");
    txtFrom->setCalendarPopup(true);
    txtFrom->setDisplayFormat("dd-MM-yyyy");
    txtFrom->setStyleSheet("QDateEdit::drop-down { width: 13px; }");
    PlaceTwips(txtFrom, 1860, 555, 1200, 330);
    lblFrom->setBuddy(txtFrom);
    lblTo = MakeLabel(Frame1, "lblTo", "&To:", arialBold);
    PlaceTwips(lblTo, 3105, 585, 300, 240);
    txtTo = Named(new QDateEdit(Frame1), "txtTo");
    txtTo->setCalendarPopup(true);
    txtTo->setDisplayFormat("dd-MM-yyyy");
    txtTo->setStyleSheet("QDateEdit::drop-down { width: 13px; }");
    PlaceTwips(txtTo, 3435, 555, 1200, 330);
    lblTo->setBuddy(txtTo);

    // Multi-selection lets each row be toggled on its own. FilterSelected and SelectFilter use the
    // FilterEntry value as the row index (All, EQ, BE).
    cboFilter = Named(new QListWidget(Frame1), "cboFilter");
    cboFilter->addItems({"All", "EQ", "BE"});
    cboFilter->setSelectionMode(QAbstractItemView::MultiSelection);
    PlaceTwips(cboFilter, 75, 555, 645, 645);

    // These three boxes start hidden. cboSource_Click shows chkScriptName for BSE, and chkContract
    // and chkOptionData for F&O.
    chkScriptName = Named(new WrapCheckBox("Swap BSE Code", Frame1), "chkScriptName");
    chkScriptName->setToolTip("Swap Ticker name as FULL NAME or Symbol Code for BSE");
    chkScriptName->setVisible(false);
    PlaceTwips(chkScriptName, 75, 555, 690, 660);
    chkContract = Named(new WrapCheckBox("Download Contract Lot", Frame1), "chkContract");
    chkContract->setToolTip("This is used to calculate VOLUME for FnO");
    chkContract->setVisible(false);
    PlaceTwips(chkContract, 75, 540, 1230, 375);
    chkOptionData = Named(new WrapCheckBox("Option Data", Frame1), "chkOptionData");
    chkOptionData->setToolTip("Download Option Data");
    chkOptionData->setVisible(false);
    PlaceTwips(chkOptionData, 60, 870, 1170, 375);
    chkCreateMetastock = Named(new WrapCheckBox("&Metastock importable file", Frame1), "chkCreateMetastock");
    chkCreateMetastock->setToolTip(
        "For importing in Metastock... Start Metastock Downloader -> Tools (Menu) -> Convert");
    PlaceTwips(chkCreateMetastock, 1215, 930, 2130, 255);
    chkAllowWeekday = Named(new WrapCheckBox("Allow &Weekday", Frame1), "chkAllowWeekday");
    chkAllowWeekday->setToolTip("Allow sat/sun day EOD download i.e. Diwali on sunday");
    PlaceTwips(chkAllowWeekday, 3285, 930, 1395, 255);
    cmdDownload = Named(new QPushButton("&Download", Frame1), "cmdDownload");
    PlaceTwips(cmdDownload, 4680, 570, 900, 630);

    cmdExportToAmi = Named(new QPushButton("&Export To AmiBroker", this), "cmdExportToAmi");
    cmdExportToAmi->setToolTip("You should download EOD files first.");
    PlaceTwips(cmdExportToAmi, 60, 1665, 1665, 465);
    cmdIndex = Named(new QPushButton("&Indices - Selected", this), "cmdIndex");
    PlaceTwips(cmdIndex, 1785, 1665, 1200, 465);
    cmdExit = Named(new QPushButton("E&xit", this), "cmdExit");
    PlaceTwips(cmdExit, 4905, 1665, 795, 465);

    // A box's Click runs whenever its value changes, from a click or from code.
    connect(chkOptionData, &QCheckBox::stateChanged, this, [this] { chkOptionData_Click(); });
    // stateChanged also fires for SetValue, so the reversal inside chkScriptName_Click calls it
    // again; its gSettingsBusy flag makes that inner call return at once.
    connect(chkScriptName, &QCheckBox::stateChanged, this, [this] { chkScriptName_Click(); });
    // A user's pick runs the Click handler even when it picks the same entry again.
    connect(cboSource, &QComboBox::activated, this, [this] { cboSource_Click(); });
    // The filter catches the list's focus-in, so cboSource_GotFocus can record the exchange a
    // refused pick falls back to.
    cboSource->installEventFilter(this);
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
    connect(cmdExportToAmi, &QPushButton::clicked, this, [this] { cmdExportToAmi_Click(); });
    connect(cmdAmiError, &QPushButton::clicked, this, [this] { cmdAmiError_Click(); });
    connect(cmdIndex, &QPushButton::clicked, this, [this] { cmdIndex_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Centres the window on the primary screen's available area. With no screen, the position is
    // left as Qt chose it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
}

Date frmLedrovo::FromDate() const { return FromQDate(txtFrom->date()); }
Date frmLedrovo::ToDate() const { return FromQDate(txtTo->date()); }

bool frmLedrovo::FilterSelected(FilterEntry e) const { return cboFilter->item(e)->isSelected(); }

void frmLedrovo::SelectFilter(FilterEntry e, bool selected) { cboFilter->item(e)->setSelected(selected); }

// Any nonzero value ticks the box. setChecked emits stateChanged only when the state actually
// changes.
void frmLedrovo::SetValue(QCheckBox* box, int value) { box->setChecked(value != 0); }

void frmLedrovo::chkOptionData_Click() {
    // Stores "1" or "0" under OptionData on every change, including the one SetValue makes when
    // cboSource_Click loads gOptionData.
    modRegister::WriteSettingValue("OptionData", chkOptionData->isChecked() ? "1" : "0");
}

void frmLedrovo::chkScriptName_Click() {
    using modLedrovo::gSettingsBusy;
    if (gSettingsBusy) return;
    gSettingsBusy = true;
    // Only while gSwapBSECode is 0 does a change ask for confirmation. Yes stores the new state
    // under SwapBSECode; No ticks the box back to its previous state. Otherwise the change is
    // neither asked about nor stored.
    if (modLedrovo::gSwapBSECode == 0) {
        if (Prompts().MsgBox(kCaution, Buttons::YesNo, Icon::None, "Ledrovo") == Answer::Yes)
            modRegister::WriteSettingValue("SwapBSECode", chkScriptName->isChecked() ? "1" : "0");
        else
            SetValue(chkScriptName, chkScriptName->isChecked() ? 0 : 1);
    }
    gSettingsBusy = false;
}

// Any exception from the start-up steps is caught here. gRunFailed is set, so a later
// cmdExit_Click ends with status 1, and the error is reported under "Startup".
void frmLedrovo::Form_Load() {
    try {
        LoadSteps();
    } catch (...) {
        modLedrovo::gRunFailed = true;
        ShowErrorTrap("Startup");
    }
}

void frmLedrovo::LoadSteps() {
    using namespace modLedrovo;
    // 1. The very first start asks for the default exchange.
    if (gExchange == kNoExchangeChosen) {
        // The question is asked only while gExchange holds kNoExchangeChosen. Yes stores "1" and
        // makes BSE the exchange; No stores "0" and keeps NSE.
        const Answer a = Prompts().MsgBox(
            "Default Data source is NSE\r\nDo you want to set BSE as default data source?", Buttons::YesNo,
            Icon::Question, "Setting : Default data source", 1);
        modRegister::WriteSettingValue("DefaultExchange", a == Answer::Yes ? "1" : "0");
        gExchange = a == Answer::Yes ? kBSE : kNSE;
    }
    // 2./3. Probe the charting program once.
    ProbeAmiBroker();
    // 4.-8.
    const QDate today = ToQDate(Today());
    // Both dates start at today, so an unchanged download covers a single day.
    txtFrom->setDate(today);
    txtTo->setDate(today);
    gStopRequested = false;
    // EQ and BE start selected and All does not.
    SelectFilter(kFilterAll, false);
    SelectFilter(kFilterEQ, true);
    SelectFilter(kFilterBE, true);
    // The title carries the build's version numbers and ends in " - AUTO" in automatic mode.
    setWindowTitle(QString("Ledrovo v%1.%2.%3 NSE BSE EOD Downloader/Exporter%4")
                       .arg(LEDROVO_VERSION_MAJOR)
                       .arg(LEDROVO_VERSION_MINOR)
                       .arg(LEDROVO_VERSION_PATCH)
                       .arg(gAutoMode ? " - AUTO" : ""));
    // When gSwapBSECode is nonzero, this ticks the box and runs chkScriptName_Click, which then
    // neither prompts nor writes.
    SetValue(chkScriptName, gSwapBSECode);
    // 9. The option is selected after the exchange, so the automatic option wins.
    if (gAutoMode) {
        SelectSource(gAutoExchange);
        // kExportOnly selects the first entry; any other automatic option is used directly as the
        // list index.
        cboDownloadOption->setCurrentIndex(gAutoOption == kExportOnly ? 0 : gAutoOption);
    } else {
        SelectSource(gExchange);
        cboDownloadOption->setCurrentIndex(0);
    }
    // 10. The unattended sequence.
    if (gAutoMode) {
        // Download runs unless only export is asked for, and export runs unless gDownloadOnly is
        // set. Each later step is skipped once m_exitRequested is set. The final cmdExit_Click
        // ends the event loop.
        if (gAutoOption != kExportOnly) cmdDownload_Click();
        if (!gDownloadOnly && !m_exitRequested) cmdExportToAmi_Click();
        if (!m_exitRequested) cmdExit_Click();
    }
}

void frmLedrovo::SelectSource(int index) {
    {
        // The blocker keeps setCurrentIndex from emitting the list's signals. The handler is then
        // called exactly once, even when the index did not change.
        const QSignalBlocker block(cboSource);
        cboSource->setCurrentIndex(index);
    }
    cboSource_Click();
}

void frmLedrovo::cboSource_Click() {
    using namespace modLedrovo;
    const int index = cboSource->currentIndex();
    // A refused pick re-enters through SelectSource. The recursion stops because the fallback is a
    // served exchange or NSE.
    if (!IsServedExchange(index)) {
        if (index == kMCX || index == kNCDEX)
            Prompts().MsgBox(
                "Developement is in progress.  Only NSE/BSE/NSE F&O option is working.  Wait for new release of "
                "Ledrovo with atleast one more exchange.",
                Buttons::OK, Icon::Information, "InProgress....");
        // Back to the last accepted exchange; one that is not served itself would refuse again
        // without end, so NSE takes its place.
        bool isNumber = false;
        // Tag holds the last accepted exchange as text. A value that does not parse leaves
        // isNumber false, and NSE is chosen. Example: with Tag holding BSE's number, picking MCX
        // shows the message and reselects BSE.
        const int tag = cboSource->property("Tag").toString().toInt(&isNumber);
        SelectSource(isNumber && IsServedExchange(tag) ? tag : kNSE);
        return;
    }
    // Every exchange from F&O onward is limited to EOD data; the F&O case below also locks the
    // list.
    if (index >= kFO) cboDownloadOption->setCurrentIndex(kEodOnly);
    // The exchange and Tag change only after the pick is accepted.
    gExchange = static_cast<std::int16_t>(index);
    cboSource->setProperty("Tag", QString::number(index));
    // Loads the stored option-data state. When it differs from the box, chkOptionData_Click writes
    // it straight back.
    SetValue(chkOptionData, gOptionData);
    // Everything exchange-specific is hidden and re-enabled first, so the switch only has to show
    // what the chosen exchange uses.
    cboFilter->setVisible(false);
    chkScriptName->setVisible(false);
    chkOptionData->setVisible(false);
    chkContract->setVisible(false);
    cboDownloadOption->setEnabled(true);
    cmdIndex->setEnabled(true);
    switch (index) {
    case kNSE: cboFilter->setVisible(true); break;
    // For F&O the download option is fixed to EOD only and cannot be changed, and the Indices
    // button is off.
    case kFO:
        cboDownloadOption->setCurrentIndex(kEodOnly);
        cboDownloadOption->setEnabled(false);
        chkOptionData->setVisible(true);
        chkContract->setVisible(true);
        cmdIndex->setEnabled(false);
        break;
    case kBSE: chkScriptName->setVisible(true); break;
    default: break;
    }
    // Shows the database path kept for this exchange in gDatabasePath.
    lblDatabaseName->setText(QString::fromStdString(gDatabasePath[index]));
    // The indices dialog is reloaded for the new exchange before IndexOptions sets the Indices
    // caption.
    ReloadIndexWindow();
    IndexOptions();
}

// Records the exchange in force when the list gains focus, so a refused pick returns to it.
void frmLedrovo::cboSource_GotFocus() { cboSource->setProperty("Tag", QString::number(modLedrovo::gExchange)); }

bool frmLedrovo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cboSource && event->type() == QEvent::FocusIn) cboSource_GotFocus();
    // Focus events pass on unchanged; the filter only watches them.
    return QWidget::eventFilter(watched, event);
}

void frmLedrovo::cmdDownload_Click() {
    // A "Weekday" answer from CheckWeekday refuses the download. In automatic mode the refusal is
    // silent, and LoadSteps goes on to export.
    if (modLedrovo::CheckWeekday(*this) == "Weekday") {
        if (!modLedrovo::gAutoMode)
            Prompts().MsgBox("Sorry weekdays!!! no EOD data available. :)", Buttons::OK, Icon::None, "Download Error");
        return;
    }
    // The stop flag is cleared so a stop left from an earlier run does not carry into this one.
    modLedrovo::gStopRequested = false;
    RunDownloadWindow();
}

void frmLedrovo::cmdIndex_Click() { ShowIndexWindow(); }

// Releases the charting program and the indices dialog, then sets m_exitRequested, which LoadSteps
// checks between the automatic steps. The exit status is 1 after a failed start-up and 0
// otherwise. Without a QCoreApplication instance, only the flag and the hide take effect.
void frmLedrovo::cmdExit_Click() {
    ReleaseAmiBroker();
    UnloadIndexWindow();
    m_exitRequested = true;
    if (QCoreApplication::instance()) QCoreApplication::exit(modLedrovo::gRunFailed ? 1 : 0);
    hide();
}

// A close from the title bar releases the same resources but neither sets m_exitRequested nor
// calls exit; the base handler lets the close go ahead.
void frmLedrovo::closeEvent(QCloseEvent* e) {
    ReleaseAmiBroker();
    UnloadIndexWindow();
    QWidget::closeEvent(e);
}

}  // namespace ledrovo
