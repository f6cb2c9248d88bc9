#include "ui/forms/MainForm.h"

#include "amibroker/DatabaseProbe.h"
#include "base/Prompts.h"
#include "calendar/Sessions.h"
#include "download/RunDownload.h"
#include "indices/IndexSelection.h"
#include "ledger/Ledger.h"
#include "ui/forms/DatabaseChoice.h"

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
constexpr char kAdjustedTitle[] = "Adjusted History";
constexpr size_t kSummaryLines = 25;
// Entries of the series filter.
enum FilterEntry { kFilterAll = 0, kFilterEQ = 1, kFilterBE = 2 };
// An export's adjustment lines as a message box shows them: the first ones, then how many more.
std::string AdjustmentSummary(const std::string& log) {
    std::string text;
    size_t lines = 0, more = 0;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        if (lines < kSummaryLines) {
            text.append(log, at, end - at + 1);
            ++lines;
        } else {
            ++more;
        }
        at = end + 1;
    }
    if (more > 0) text += "... and " + std::to_string(more) + " more lines\r\n";
    return text;
}
}  // namespace

MainForm::MainForm(const Services& services, const MainViewFactory& makeView, int watchdogMs)
    : m_services(services),
      m_settings(*services.settings, [&prompts = *services.prompts](
                                         std::string_view label) { ShowErrorTrap(prompts, std::string(label)); }),
      m_broker(services.activate, *services.processes, *services.prompts),
      m_passwords([&prompts = *services.prompts] { return prompts.InputBox("Please Enter The Password!", "Ledrovo"); }),
      m_view(makeView(*this)),
      m_watchdogMs(watchdogMs) {}

MainForm::~MainForm() = default;

void MainForm::Load() {
    try {
        LoadSteps();
    } catch (...) {
        m_failed = true;
        ShowErrorTrap(*m_services.prompts, "Startup");
    }
}

void MainForm::LoadSteps() {
    m_optionDataAtStart = m_settings.OptionData();
    m_swapBseCodeAtStart = m_settings.SwapBseCode();
    for (const Exchange e : kAllExchanges) m_databaseFolders[static_cast<size_t>(e)] = m_settings.DatabaseFolder(e);
    AskDefaultExchange();
    Probe();
    const Date today = m_services.today();
    m_view->SetDateValue(C::txtFrom, today);
    m_view->SetDateValue(C::txtTo, today);
    m_view->SetItemSelected(C::cboFilter, kFilterAll, false);
    m_view->SetItemSelected(C::cboFilter, kFilterEQ, true);
    m_view->SetItemSelected(C::cboFilter, kFilterBE, true);
    m_view->SetTitle("Ledrovo v" + std::to_string(LEDROVO_VERSION_MAJOR) + "." + std::to_string(LEDROVO_VERSION_MINOR) +
                     "." + std::to_string(LEDROVO_VERSION_PATCH) + " NSE BSE EOD Downloader/Exporter");
    SetCheck(C::chkScriptName, m_swapBseCodeAtStart);
    // The exchange first: the option list is set after it.
    SelectSource(m_exchange);
    m_view->SetListIndex(C::cboDownloadOption, kEodAndIndices);
}

// The very first start (or a stored exchange that is none) asks for the default exchange.
void MainForm::AskDefaultExchange() {
    if (const auto stored = m_settings.DefaultExchange()) {
        m_exchange = *stored;
        return;
    }
    const Answer a =
        m_services.prompts->MsgBox("Default Data source is NSE\r\nDo you want to set BSE as default data source?",
                                   Buttons::YesNo, Icon::Question, "Setting : Default data source", 1);
    m_exchange = a == Answer::Yes ? Exchange::BSE : Exchange::NSE;
    m_settings.SetDefaultExchange(m_exchange);
}

// Is the charting program there, and which database has it open.
void MainForm::Probe() {
    std::string& folder = m_databaseFolders.at(static_cast<size_t>(m_exchange));
    const ProbeResult probe = ProbeBroker(m_broker, m_settings, m_exchange, folder);
    m_brokerAvailable = probe.available;
    if (probe.available) {
        folder = probe.databaseFolder;
        m_view->SetText(C::lblDatabaseName, folder);
        m_view->SetText(C::cmdAmiError, kFolderCaption);
    } else {
        m_view->SetText(C::cmdAmiError, kErrorCaption);
        m_view->SetEnabled(C::cmdExportToAmi, false);
        m_view->SetText(C::lblDatabaseName, "Error! AmiBroker not installed");
    }
}

void MainForm::SelectSource(Exchange exchange) {
    m_view->SetListIndex(C::cboSource, PositionOf(exchange));
    SourceChosen();
}

void MainForm::SetCheck(int control, bool checked) {
    if (m_view->Checked(control) == checked) return;
    m_view->SetChecked(control, checked);
    if (control == C::chkOptionData) OptionDataToggled();
    if (control == C::chkScriptName) SwapBseCodeToggled();
}

void MainForm::SourceChosen() {
    const std::optional<Exchange> chosen = ExchangeAtPosition(m_view->ListIndex(C::cboSource));
    if (!chosen || !Profile(*chosen).served) {
        if (chosen) m_services.prompts->MsgBox(kInProgress, Buttons::OK, Icon::Information, "InProgress....");
        // Back to the last accepted exchange; one that is not served itself would refuse again
        // without end, so NSE takes its place.
        SelectSource(m_lastAccepted && Profile(*m_lastAccepted).served ? *m_lastAccepted : Exchange::NSE);
        return;
    }
    const ExchangeProfile& profile = Profile(*chosen);
    // An exchange without index quotes fetches end-of-day files only.
    const bool indices = profile.indexFile != IndexFileFormat::None;
    if (!indices) m_view->SetListIndex(C::cboDownloadOption, kEodOnly);
    m_exchange = *chosen;
    m_lastAccepted = m_exchange;
    SetCheck(C::chkOptionData, m_optionDataAtStart);
    m_view->SetVisible(C::cboFilter, profile.seriesFilter);
    m_view->SetVisible(C::chkScriptName, profile.codeOrName);
    m_view->SetVisible(C::chkOptionData, profile.lots);
    m_view->SetVisible(C::chkContract, profile.lots);
    m_view->SetEnabled(C::cboDownloadOption, indices);
    m_view->SetEnabled(C::cmdIndex, indices);
    m_view->SetText(C::lblDatabaseName, m_databaseFolders.at(static_cast<size_t>(m_exchange)));
    // The indices dialog lists the new exchange's indices, as stored.
    UnloadIndexWindow();
    UpdateIndicesCaption();
}

void MainForm::SourceFocused() {
    m_lastAccepted = m_exchange;
}

void MainForm::OptionDataToggled() {
    m_settings.SetOptionData(m_view->Checked(C::chkOptionData));
}

void MainForm::SwapBseCodeToggled() {
    if (m_settingsBusy) return;
    m_settingsBusy = true;
    if (!m_swapBseCodeAtStart) {
        const bool checked = m_view->Checked(C::chkScriptName);
        if (m_services.prompts->MsgBox(kCaution, Buttons::YesNo, Icon::None, "Ledrovo") == Answer::Yes)
            m_settings.SetSwapBseCode(checked);
        else
            SetCheck(C::chkScriptName, !checked);  // the guard keeps this change from asking again
    }
    m_settingsBusy = false;
}

DownloadRequest MainForm::BuildDownloadRequest() {
    DownloadRequest r;
    r.exchange = m_exchange;
    r.dataFolder = DataFolderPath(m_services.folders.dataRoot, m_exchange);
    r.from = m_view->DateValue(C::txtFrom);
    r.to = m_view->DateValue(C::txtTo);
    r.allowWeekend = m_view->Checked(C::chkAllowWeekday);
    r.option = m_view->ListIndex(C::cboDownloadOption);
    r.refreshLotFile = m_view->Checked(C::chkContract);
    r.convert.filterAll = m_view->ItemSelected(C::cboFilter, kFilterAll);
    r.convert.filterEQ = m_view->ItemSelected(C::cboFilter, kFilterEQ);
    r.convert.filterBE = m_view->ItemSelected(C::cboFilter, kFilterBE);
    r.convert.codeAsSymbol = m_view->Checked(C::chkScriptName);
    r.convert.optionData = m_view->Checked(C::chkOptionData);
    r.convert.createMetastock = m_view->Checked(C::chkCreateMetastock);
    // The dialog's lists, edited or not, tell which indices are fetched.
    r.indices = IndexWindow().Selection();
    r.indexStep = IndexStepWanted(r.indices, r.option);
    r.adjustHistory = m_settings.AdjustHistory();
    return r;
}

ExportRequest MainForm::BuildExportRequest() const {
    ExportRequest r;
    r.exchange = m_exchange;
    r.databaseFolder = m_databaseFolders.at(static_cast<size_t>(m_exchange));
    r.dataFolder = DataFolderPath(m_services.folders.dataRoot, m_exchange);
    r.programFolder = m_services.folders.program;
    r.from = m_view->DateValue(C::txtFrom);
    r.to = m_view->DateValue(C::txtTo);
    const int option = m_view->ListIndex(C::cboDownloadOption);
    r.dailyFiles = option != kIndicesOnly;
    r.indexFile = option != kEodOnly;
    r.adjustHistory = m_settings.AdjustHistory();
    return r;
}

void MainForm::DownloadClicked() {
    const DownloadRequest request = BuildDownloadRequest();
    if (!HasDayToFetch(request.from, request.to, request.allowWeekend)) {
        m_services.prompts->MsgBox("Sorry weekdays!!! no EOD data available. :)", Buttons::OK, Icon::None,
                                   "Download Error");
        return;
    }
    // The ledger records what came of each date; a run goes on without one that cannot be opened.
    std::string why;
    const auto ledger = Ledger::Open(LedgerPath(m_services.folders.dataRoot), why);
    ProgressForm progress(
        [&](RunSinks& sinks) {
            RunSinks withLedger = sinks;
            withLedger.ledger = ledger.get();
            const DownloadResult result = RunDownload(request, withLedger);
            if (!ledger) sinks.log.Append("Ledger not opened: " + why + "\r\n");
            return result;
        },
        m_passwords, m_services.today, [this](ProgressForm& f) { return m_view->NewProgressView(f); }, m_watchdogMs);
    if (!progress.Show().Succeeded()) m_failed = true;
}

void MainForm::ExportClicked() {
    const ExportRequest request = BuildExportRequest();
    std::string why;
    const auto ledger = request.adjustHistory ? Ledger::Open(LedgerPath(m_services.folders.dataRoot), why) : nullptr;
    MemoryLog log;
    RunExport(request, m_broker, *m_services.prompts, {ledger.get(), &log});
    // What the adjustment did (and did not do) is shown once the export's own messages are done.
    if (!log.Text().empty())
        m_services.prompts->MsgBox(AdjustmentSummary(log.Text()), Buttons::OK, Icon::Information, kAdjustedTitle);
}

void MainForm::DatabaseButtonClicked() {
    if (!m_brokerAvailable) {
        m_services.prompts->MsgBox(BrokerHelpText(), Buttons::OK, Icon::Information, "AmiBroker Error!");
        return;
    }
    const std::string path = m_services.prompts->BrowseForFolder("C:\\");
    if (path.empty()) return;
    m_view->SetText(C::lblDatabaseName, path);
    std::string& folder = m_databaseFolders.at(static_cast<size_t>(m_exchange));
    if (ConfirmDatabaseFolder(*m_services.prompts, m_settings, m_exchange, folder, path))
        folder = m_view->Text(C::lblDatabaseName);
    m_view->SetText(C::lblDatabaseName, folder);
}

void MainForm::IndicesClicked() {
    IndexWindow().Show(m_view->WindowLeft(), kIndexDialogTopTwips);
}

void MainForm::ExitClicked() {
    m_exitRequested = true;
    End();
}

void MainForm::Closing() {
    End();
}

void MainForm::End() {
    m_broker.Release();
    UnloadIndexWindow();
    m_view->Exit(ExitStatus());
}

IndexForm& MainForm::IndexWindow() {
    if (!m_index) {
        m_index = std::make_unique<IndexForm>(m_settings, *m_services.prompts,
                                              [this](IndexForm& f) { return m_view->NewIndexView(f); });
        m_index->SetOnSaved([this] { UpdateIndicesCaption(); });
        m_index->Load(m_exchange, DataFolderPath(m_services.folders.dataRoot, m_exchange));
    }
    return *m_index;
}

void MainForm::UpdateIndicesCaption() {
    m_view->SetText(C::cmdIndex, IndexWindow().IndicesCaption());
}

}  // namespace ledrovo
