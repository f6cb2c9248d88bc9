/*
 * Runs the main window. On load it asks for a default exchange the first time, probes the charting
 * program, sets today as the date range and the default filters, and selects the exchange and the
 * download option. In automatic mode it then downloads, exports and exits without the user.
 * Choosing an exchange rewrites the visible options, the database label and the index caption. The
 * getters at the end let a run read the form's current choices. The index dialog is made on first
 * use and dropped on an exchange change or exit, so it is rebuilt for the current exchange.
 */
#include "ui/main/MainForm.h"

#include "amibroker/DatabaseLocation.h"
#include "amibroker/Export.h"
#include "amibroker/Process.h"
#include "base/Exchanges.h"
#include "base/Numbers.h"
#include "base/Prompts.h"
#include "download/ExchangeRunSteps.h"
#include "download/RunDownload.h"
#include "settings/modRegister.h"

namespace ledrovo {
namespace {
using C = MainCtl;

constexpr char kCaution[] =
    "Caution!!!\r\rIt is recomended to take BACKUP First. As this setting should be applied on NEW database or "
    "FIRST Time\r\rThis setting will swap symbol name with FULL Name or CODE or vice-versa.  If you already have "
    "data for BSE then this will make your database inconsistance when exported resulting two symbol name having "
    "bse code & full name.\r\rAre You Sure?";
constexpr char kInProgress[] =
    "Developement is in progress.  Only NSE/BSE/NSE F&O option is working.  Wait for new release of Ledrovo with "
    "atleast one more exchange.";
constexpr int kIndexDialogTopTwips = 200;
}  // namespace

MainForm::MainForm(RunState& run, const MainViewFactory& makeView, int watchdogMs)
    : m_run(run), m_view(makeView(*this)), m_watchdogMs(watchdogMs) {}

MainForm::~MainForm() = default;

void MainForm::Form_Load() {
    // Any exception during startup marks the run failed, which makes the exit code 1 when
    // cmdExit_Click runs, and shows the error trap.
    try {
        LoadSteps();
    } catch (...) {
        m_run.gRunFailed = true;
        ShowErrorTrap(m_run.Prompts(), "Startup");
    }
}

void MainForm::LoadSteps() {
    // 1. The very first start asks for the default exchange.
    if (m_run.gExchange == kNoExchangeChosen) {
        const Answer a =
            m_run.Prompts().MsgBox("Default Data source is NSE\r\nDo you want to set BSE as default data source?",
                                   Buttons::YesNo, Icon::Question, "Setting : Default data source", 1);
        // The setting stores "1" for BSE and "0" for NSE, and gExchange is set to match.
        modRegister::WriteSettingValue(m_run, "DefaultExchange", a == Answer::Yes ? "1" : "0");
        m_run.gExchange = a == Answer::Yes ? kBSE : kNSE;
    }
    // 2./3. Probe the charting program once.
    amibroker::ProbeAmiBroker(m_run, *this);
    // 4.-8.
    const Date today = m_run.Today();
    m_view->SetDateValue(C::txtFrom, today);
    m_view->SetDateValue(C::txtTo, today);
    m_run.gStopRequested = false;
    // The filter starts with All cleared and EQ and BE selected.
    m_view->SetItemSelected(C::cboFilter, kFilterAll, false);
    m_view->SetItemSelected(C::cboFilter, kFilterEQ, true);
    m_view->SetItemSelected(C::cboFilter, kFilterBE, true);
    m_view->SetTitle("Ledrovo v" + std::to_string(LEDROVO_VERSION_MAJOR) + "." + std::to_string(LEDROVO_VERSION_MINOR) +
                     "." + std::to_string(LEDROVO_VERSION_PATCH) + " NSE BSE EOD Downloader/Exporter" +
                     (m_run.gAutoMode ? " - AUTO" : ""));
    // SetCheck calls chkScriptName_Click only if the box actually changes.
    SetCheck(C::chkScriptName, m_run.gSwapBSECode != 0);
    // 9. The option is selected after the exchange, so the automatic option wins.
    if (m_run.gAutoMode) {
        SelectSource(m_run.gAutoExchange);
        // An export-only run shows list index 0, and any other automatic option is used as the
        // index itself.
        m_view->SetListIndex(C::cboDownloadOption, m_run.gAutoOption == kExportOnly ? 0 : m_run.gAutoOption);
    } else {
        SelectSource(m_run.gExchange);
        m_view->SetListIndex(C::cboDownloadOption, 0);
    }
    // 10. The unattended sequence.
    if (m_run.gAutoMode) {
        // cmdExportToAmi_Click can itself call cmdExit_Click, which sets m_exitRequested. The
        // checks keep exit from running twice and skip the export after an exit.
        if (m_run.gAutoOption != kExportOnly) cmdDownload_Click();
        if (!m_run.gDownloadOnly && !m_exitRequested) cmdExportToAmi_Click();
        if (!m_exitRequested) cmdExit_Click();
    }
}

void MainForm::SelectSource(int index) {
    m_view->SetListIndex(C::cboSource, index);
    cboSource_Click();
}

void MainForm::SetCheck(int control, bool checked) {
    // Returning on no change keeps the click handlers from running, and asking or writing
    // settings, when nothing changed.
    if (m_view->Checked(control) == checked) return;
    m_view->SetChecked(control, checked);
    if (control == C::chkOptionData) chkOptionData_Click();
    if (control == C::chkScriptName) chkScriptName_Click();
}

void MainForm::cboSource_Click() {
    const int index = m_view->ListIndex(C::cboSource);
    // Only MCX and NCDEX get a message. Any other unserved index falls back silently, through
    // SelectSource, which runs this handler again.
    if (!IsServedExchange(index)) {
        if (index == kMCX || index == kNCDEX)
            m_run.Prompts().MsgBox(kInProgress, Buttons::OK, Icon::Information, "InProgress....");
        // Back to the last accepted exchange; one that is not served itself would refuse again
        // without end, so NSE takes its place.
        const auto tag = ParseInt(m_sourceTag);
        SelectSource(tag && IsServedExchange(*tag) ? static_cast<int>(*tag) : kNSE);
        return;
    }
    // Applies to kFO and every later index; the kFO case below also locks the option.
    if (index >= kFO) m_view->SetListIndex(C::cboDownloadOption, kEodOnly);
    m_run.gExchange = static_cast<std::int16_t>(index);
    // Records the accepted exchange for the fallback above; cboSource_GotFocus sets it too.
    m_sourceTag = std::to_string(index);
    SetCheck(C::chkOptionData, m_run.gOptionData != 0);
    // All four exchange-specific controls are hidden first, and the switch shows only the current
    // exchange's.
    for (int c : {C::cboFilter, C::chkScriptName, C::chkOptionData, C::chkContract}) m_view->SetVisible(c, false);
    m_view->SetEnabled(C::cboDownloadOption, true);
    m_view->SetEnabled(C::cmdIndex, true);
    switch (index) {
        case kNSE:
            m_view->SetVisible(C::cboFilter, true);
            break;
        case kFO:
            m_view->SetListIndex(C::cboDownloadOption, kEodOnly);
            m_view->SetEnabled(C::cboDownloadOption, false);
            m_view->SetVisible(C::chkOptionData, true);
            m_view->SetVisible(C::chkContract, true);
            m_view->SetEnabled(C::cmdIndex, false);
            break;
        case kBSE:
            m_view->SetVisible(C::chkScriptName, true);
            break;
        default:
            break;
    }
    // gDatabasePath is indexed by the list index, which the check above limited to served
    // exchanges.
    m_view->SetText(C::lblDatabaseName, m_run.gDatabasePath[static_cast<size_t>(index)]);
    // The indices dialog lists the new exchange's indices, as stored.
    UnloadIndexWindow();
    IndexOptions();
}

void MainForm::cboSource_GotFocus() {
    m_sourceTag = std::to_string(m_run.gExchange);
}

void MainForm::chkOptionData_Click() {
    modRegister::WriteSettingValue(m_run, "OptionData", m_view->Checked(C::chkOptionData) ? "1" : "0");
}

void MainForm::chkScriptName_Click() {
    // The guard stops the SetCheck below from re-entering this handler and asking again.
    if (m_run.gSettingsBusy) return;
    m_run.gSettingsBusy = true;
    // Asks only while the swap setting is off. A No turns the box back to its state before the
    // click.
    if (m_run.gSwapBSECode == 0) {
        const bool checked = m_view->Checked(C::chkScriptName);
        if (m_run.Prompts().MsgBox(kCaution, Buttons::YesNo, Icon::None, "Ledrovo") == Answer::Yes)
            modRegister::WriteSettingValue(m_run, "SwapBSECode", checked ? "1" : "0");
        else
            SetCheck(C::chkScriptName, !checked);  // the guard keeps this change from asking again
    }
    m_run.gSettingsBusy = false;
}

void MainForm::cmdDownload_Click() {
    // When CheckWeekday reports "Weekday" no download runs; automatic mode skips the message.
    if (CheckWeekday(*this) == "Weekday") {
        if (!m_run.gAutoMode)
            m_run.Prompts().MsgBox("Sorry weekdays!!! no EOD data available. :)", Buttons::OK, Icon::None,
                                   "Download Error");
        return;
    }
    // Cleared before each run so an earlier stop does not end the new one at once.
    m_run.gStopRequested = false;
    RunDownloadWindow();
}

void MainForm::RunDownloadWindow() {
    // The progress window is local and Show blocks until it closes. A false from RunDownload marks
    // the run failed, which makes the exit code 1.
    ProgressForm progress(
        m_run, [this](ProgressForm& f) { return m_view->NewProgressView(f); }, m_watchdogMs);
    progress.SetRun([this](ProgressForm& p) {
        ExchangeRunSteps steps(m_run, p.FileTransfer(), p, p, *this, [this] { return IndexWindow().Selection(); });
        RunContext ctx{m_run,
                       p.FileTransfer(),
                       p,
                       p,
                       *this,
                       steps,
                       [&p] { p.Unload(); },
                       [&p](const std::string& caption) { p.SetStopCaption(caption); },
                       [&p] { p.Unload(); }};
        if (!RunDownload(ctx)) m_run.gRunFailed = true;
    });
    progress.Show();
}

void MainForm::cmdExportToAmi_Click() {
    // An EndProgram outcome closes the program straight away, as the Exit button would.
    if (amibroker::ExportInAmi(m_run, *this) == amibroker::ExportOutcome::EndProgram) cmdExit_Click();
}

void MainForm::cmdAmiError_Click() {
    amibroker::AmiErrorClick(m_run, *this);
}

void MainForm::cmdIndex_Click() {
    IndexWindow().Show(m_view->WindowLeft(), kIndexDialogTopTwips);
}

void MainForm::cmdExit_Click() {
    // Releases the charting program and the index dialog before ending, with exit code 1 if any
    // step marked the run failed.
    Process::ReleaseAmiBroker(m_run);
    UnloadIndexWindow();
    m_exitRequested = true;
    m_view->Exit(m_run.gRunFailed ? 1 : 0);
}

// The close box releases the same things as Exit but leaves the exit code and m_exitRequested
// alone.
void MainForm::Form_QueryUnload() {
    Process::ReleaseAmiBroker(m_run);
    UnloadIndexWindow();
}

IndexForm& MainForm::IndexWindow() {
    // Made on first use for the current gExchange. Its saved callback refreshes the Index button's
    // caption.
    if (!m_index) {
        m_index = std::make_unique<IndexForm>(m_run, [this](IndexForm& f) { return m_view->NewIndexView(f); });
        m_index->SetOnSaved([this] { IndexOptions(); });
        m_index->Form_Load(m_run.gExchange);
    }
    return *m_index;
}

void MainForm::IndexOptions() {
    // The caption is kept in m_indexCaption as well as shown on the Index button.
    m_indexCaption = IndexWindow().IndexOptions();
    m_view->SetText(C::cmdIndex, m_indexCaption);
}

// These getters read the controls at the time of each call, so a run sees the choices as they
// stand when it asks.
Date MainForm::FromDate() const {
    return m_view->DateValue(C::txtFrom);
}
Date MainForm::ToDate() const {
    return m_view->DateValue(C::txtTo);
}
bool MainForm::AllowWeekday() const {
    return m_view->Checked(C::chkAllowWeekday);
}
bool MainForm::CreateMetastock() const {
    return m_view->Checked(C::chkCreateMetastock);
}
bool MainForm::ScriptName() const {
    return m_view->Checked(C::chkScriptName);
}
bool MainForm::OptionData() const {
    return m_view->Checked(C::chkOptionData);
}
bool MainForm::Contract() const {
    return m_view->Checked(C::chkContract);
}
bool MainForm::FilterSelected(FilterEntry e) const {
    return m_view->ItemSelected(C::cboFilter, e);
}
int MainForm::DownloadOption() const {
    return m_view->ListIndex(C::cboDownloadOption);
}

std::string MainForm::DatabaseLabel() const {
    return m_view->Text(C::lblDatabaseName);
}
void MainForm::SetDatabaseLabel(const std::string& text) {
    m_view->SetText(C::lblDatabaseName, text);
}
std::string MainForm::AmiErrorCaption() const {
    return m_view->Text(C::cmdAmiError);
}
void MainForm::SetAmiErrorCaption(const std::string& caption) {
    m_view->SetText(C::cmdAmiError, caption);
}
void MainForm::SetExportEnabled(bool enabled) {
    m_view->SetEnabled(C::cmdExportToAmi, enabled);
}

}  // namespace ledrovo
