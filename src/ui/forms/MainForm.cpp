/*
 * Drives the main window. At load it reads the start-up settings, settles the default exchange,
 * probes the charting program and fills the controls; afterwards each handler builds a request
 * from the controls and settings and hands it to the download, export, sessions or indices code.
 * m_databaseFolders holds one database folder per exchange, indexed by the enum's value, and is
 * the in-memory choice that the export uses. The indices dialog is created lazily by IndexWindow
 * and unloaded when the exchange changes or the window ends. SetCheck runs a check box's handler
 * when code changes the box, since the view raises no event for that.
 */
#include "ui/forms/MainForm.h"

#include "adjust/DayHistory.h"
#include "amibroker/DatabaseProbe.h"
#include "base/RunLogLines.h"
#include "calendar/Sessions.h"
#include "calendar/TradingCalendar.h"
#include "download/LedgerRecorder.h"
#include "download/RunDownload.h"
#include "download/RunLock.h"
#include "indices/IndexDownload.h"
#include "indices/IndexSelection.h"
#include "ledger/Ledger.h"
#include "platform/System.h"
#include "services/Prompts.h"
#include "sources/SourceTable.h"
#include "transfer/HttpTransfer.h"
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
// At most this many lines appear in the adjustment summary; the rest are only counted.
constexpr size_t kSummaryLines = 25;
// Entries of the series filter.
enum FilterEntry { kFilterAll = 0, kFilterEQ = 1, kFilterBE = 2 };

// What an export told of the adjusting of history (and of not adjusting it), line by line.
class AdjustmentEvents : public IRunObserver {
public:
    // Only the five adjustment-related event kinds are kept, and of those only the ones LogLineOf
    // turns into a line; every other event is dropped.
    void OnEvent(const RunEvent& e) override {
        const bool told = std::holds_alternative<event::HistoryAdjusted>(e) ||
                          std::holds_alternative<event::HistoryNotAdjusted>(e) ||
                          std::holds_alternative<event::HistoryCheck>(e) || std::holds_alternative<event::Renamed>(e) ||
                          std::holds_alternative<event::Note>(e);
        if (const auto line = told ? LogLineOf(e) : std::nullopt) m_lines.push_back(line->text);
    }
    bool Empty() const { return m_lines.empty(); }
    // As a message box shows them: the first ones, then how many more.
    std::string Summary() const {
        std::string text;
        // Example: 30 lines give the first 25, then "... and 5 more lines".
        for (size_t i = 0; i < m_lines.size() && i < kSummaryLines; ++i) text += m_lines[i] + "\r\n";
        if (m_lines.size() > kSummaryLines)
            text += "... and " + std::to_string(m_lines.size() - kSummaryLines) + " more lines\r\n";
        return text;
    }

private:
    std::vector<std::string> m_lines;
};

}  // namespace

// The settings wrapper reports a failing store by showing the error trap with the label it is
// given, and the password source asks through an input box. Both capture the prompts by reference,
// so services.prompts must outlive the form.
MainForm::MainForm(const Services& services, const MainViewFactory& makeView, int watchdogMs)
    : m_services(services),
      m_settings(*services.settings, [&prompts = *services.prompts](
                                         std::string_view label) { ShowErrorTrap(prompts, std::string(label)); }),
      m_broker(services.activate, *services.processes),
      m_passwords([&prompts = *services.prompts] { return prompts.InputBox("Please Enter The Password!", "Ledrovo"); }),
      m_view(makeView(*this)),
      m_watchdogMs(watchdogMs) {}

MainForm::~MainForm() = default;

void MainForm::Load() {
    try {
        LoadSteps();
    } catch (const std::exception&) {
        // The start-up trap has its own text; the program goes on as far as it can.
        m_failed = true;
        ShowErrorTrap(*m_services.prompts, "Startup");
    }
}

void MainForm::LoadSteps() {
    // These two values are read once. SourceChosen restores the option-data tick from this value
    // on every exchange change, and SwapBseCodeToggled asks only when the stored swap was off at
    // start.
    m_optionDataAtStart = m_settings.OptionData();
    m_swapBseCodeAtStart = m_settings.SwapBseCode();
    for (const Exchange e : kAllExchanges) m_databaseFolders[static_cast<size_t>(e)] = m_settings.DatabaseFolder(e);
    AskDefaultExchange();
    // A failed open-database probe ends the load early, leaving the dates, the filter and the
    // exchange list unset.
    if (!Probe()) return;
    const Date today = m_services.today();
    m_view->SetDateValue(C::txtFrom, today);
    m_view->SetDateValue(C::txtTo, today);
    m_view->SetItemSelected(C::cboFilter, kFilterAll, false);
    m_view->SetItemSelected(C::cboFilter, kFilterEQ, true);
    m_view->SetItemSelected(C::cboFilter, kFilterBE, true);
    m_view->SetTitle("Ledrovo v" + std::to_string(LEDROVO_VERSION_MAJOR) + "." + std::to_string(LEDROVO_VERSION_MINOR) +
                     "." + std::to_string(LEDROVO_VERSION_PATCH) + " NSE BSE EOD Downloader/Exporter");
    // With a true start value, the toggle handler runs without its caution, because the caution is
    // asked only when the start value was off.
    SetCheck(C::chkScriptName, m_swapBseCodeAtStart);
    // The exchange first: the option list is set after it.
    SelectSource(m_exchange);
    m_view->SetListIndex(C::cboDownloadOption, kEodAndIndices);
}

// The very first start (or a stored exchange that is none) asks for the default exchange.
void MainForm::AskDefaultExchange() {
    // A stored exchange ends the question; the answer is stored so that a later start finds it.
    if (const auto stored = m_settings.DefaultExchange()) {
        m_exchange = *stored;
        return;
    }
    const Answer a =
        m_services.prompts->MsgBox("Default Data source is NSE\r\nDo you want to set BSE as default data source?",
                                   Buttons::YesNo, Icon::Question, "Setting : Default data source", 1);
    // Any answer but Yes picks NSE.
    m_exchange = a == Answer::Yes ? Exchange::BSE : Exchange::NSE;
    m_settings.SetDefaultExchange(m_exchange);
}

// Is the charting program there, and which database has it open.
bool MainForm::Probe() {
    IPrompts& prompts = *m_services.prompts;
    std::string& folder = m_databaseFolders.at(static_cast<size_t>(m_exchange));
    const ProbeResult probe = ProbeBroker(m_broker, folder.empty());
    // Each list fault shows the trap once, so three faults show it three times.
    for (size_t i = 0; i < probe.connection.listFaults.size(); ++i) ShowErrorTrap(prompts, kListFaultTrap);
    if (probe.openDatabase && !probe.openDatabase->ok()) {
        m_failed = true;
        ShowErrorTrap(prompts, "Startup");
        return false;
    }
    m_brokerAvailable = probe.connection.Available();
    if (m_brokerAvailable) {
        if (probe.openDatabase) {
            // The folder the program has open replaces this exchange's entry in memory, and the
            // label then shows it.
            folder = **probe.openDatabase;
            // The selected exchange's own setting: writing NSE's while BSE is selected would
            // overwrite the NSE database the user chose.
            m_settings.SetDatabaseFolder(m_exchange, folder);
        }
        m_view->SetText(C::lblDatabaseName, folder);
        m_view->SetText(C::cmdAmiError, kFolderCaption);
    } else {
        // Without the program, the database button becomes the error button, whose click shows the
        // help text, and export is disabled.
        m_view->SetText(C::cmdAmiError, kErrorCaption);
        m_view->SetEnabled(C::cmdExportToAmi, false);
        m_view->SetText(C::lblDatabaseName, "Error! AmiBroker not installed");
    }
    return true;
}

void MainForm::SelectSource(Exchange exchange) {
    // SourceChosen is called directly because setting the list index from code raises no event.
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
    // A row with no exchange, or an exchange that is not served, is refused; only the latter gets
    // the in-progress message.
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
    // End-of-day only is set before the list is disabled, so a disabled list never holds an option
    // that asks for index files.
    if (!indices) m_view->SetListIndex(C::cboDownloadOption, kEodOnly);
    m_exchange = *chosen;
    m_lastAccepted = m_exchange;
    // Each accepted exchange starts with the option-data tick from start-up; if the box changes,
    // SetCheck saves it back through OptionDataToggled.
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
    // Remembers the exchange in force when the list gains focus, so a refused choice returns to
    // it.
    m_lastAccepted = m_exchange;
}

void MainForm::OptionDataToggled() {
    m_settings.SetOptionData(m_view->Checked(C::chkOptionData));
}

void MainForm::SwapBseCodeToggled() {
    if (m_settingsBusy) return;
    m_settingsBusy = true;
    // When the swap was on at start, a change is neither asked about nor stored here.
    if (!m_swapBseCodeAtStart) {
        const bool checked = m_view->Checked(C::chkScriptName);
        if (m_services.prompts->MsgBox(kCaution, Buttons::YesNo, Icon::None, "Ledrovo") == Answer::Yes)
            m_settings.SetSwapBseCode(checked);
        else
            SetCheck(C::chkScriptName, !checked);  // the guard keeps this change from asking again
    }
    m_settingsBusy = false;
}

// Every option is read from the controls at the moment of the call. IndexWindow() creates and
// loads the dialog if none is held, so a dialog never opened still yields the stored selection.
DownloadRequest MainForm::BuildDownloadRequest() {
    DownloadRequest r;
    r.exchange = m_exchange;
    r.dataFolder = DataFolderPath(m_services.folders.dataRoot, m_exchange);
    r.programFolder = m_services.folders.program;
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
    r.followRenames = m_settings.FollowRenames() && DayHistory::FollowsRenames(m_exchange);
    return r;
}

ExportRequest MainForm::BuildExportRequest() const {
    ExportRequest r;
    r.exchange = m_exchange;
    // The folder is the in-memory one, which for an exchange that is not served was never written
    // to the settings.
    r.databaseFolder = m_databaseFolders.at(static_cast<size_t>(m_exchange));
    r.dataFolder = DataFolderPath(m_services.folders.dataRoot, m_exchange);
    r.programFolder = m_services.folders.program;
    r.from = m_view->DateValue(C::txtFrom);
    r.to = m_view->DateValue(C::txtTo);
    const int option = m_view->ListIndex(C::cboDownloadOption);
    // Example: Indices only exports no daily files, End-of-day only exports no index file, and the
    // combined option exports both.
    r.dailyFiles = option != kIndicesOnly;
    r.indexFile = option != kEodOnly;
    r.adjustHistory = m_settings.AdjustHistory();
    r.followRenames = m_settings.FollowRenames() && DayHistory::FollowsRenames(m_exchange);
    return r;
}

DownloadRequest MainForm::BuildFetchRequest(const std::vector<Date>& dates) {
    DownloadRequest r = BuildDownloadRequest();
    r.dates = dates;
    // An empty list keeps the dates taken from the controls.
    if (!dates.empty()) {
        r.from = dates.front();
        r.to = dates.back();
    }
    // The sessions window shows day files: those are what is missing.
    if (r.option == kIndicesOnly) r.option = kEodOnly;
    // The index step is worked out again because the option may just have changed.
    r.indexStep = IndexStepWanted(r.indices, r.option);
    return r;
}

void MainForm::DownloadClicked() {
    const DownloadRequest request = BuildDownloadRequest();
    // A range with no day to fetch stops here, before the data folder is locked or a progress
    // window opens.
    if (!HasDayToFetch(request.from, request.to, request.allowWeekend)) {
        m_services.prompts->MsgBox("Sorry weekdays!!! no EOD data available. :)", Buttons::OK, Icon::None,
                                   "Download Error");
        return;
    }
    RunDownloadWindow(request, [this](ProgressForm& f) { return m_view->NewProgressView(f); });
}

void MainForm::RunDownloadWindow(const DownloadRequest& request, const ProgressForm::ViewFactory& views) {
    // The lock object lives until this function returns, which is after the modal progress window
    // has closed.
    const auto lock = LockDataFolder(request);
    if (!lock) return;
    // The ledger records what came of each date; a run goes on without one that cannot be opened.
    auto opened = Ledger::Open(LedgerPath(m_services.folders.dataRoot));
    const std::unique_ptr<Ledger> ledger = opened ? std::move(*opened) : nullptr;
    ProgressForm progress(
        [&](RunSinks& sinks) {
            // A copy of the sink's events gains the ledger recorder, so recording hooks in without
            // changing the caller's sinks.
            RunEvents events = sinks.events;
            std::optional<LedgerRecorder> recorder;
            // The recorder lives in the optional inside the lambda, so it outlives RunDownload's
            // use of events.
            if (ledger) events.Subscribe(&recorder.emplace(*ledger, request.exchange, events));
            RunSinks withLedger{events,          sinks.progress, sinks.watchdog, sinks.stop,
                                sinks.passwords, sinks.today,    sinks.clock};
            const DownloadResult result = RunDownload(request, withLedger, ledger.get());
            // The note is emitted after the run, so it comes at the end of the run's events.
            if (!ledger) events.Emit(event::Note{"Ledger not opened: " + opened.error()});
            return result;
        },
        m_passwords, m_services.today, views, m_watchdogMs);
    // A run that did not succeed marks the form failed for its exit status.
    if (!progress.Show().Succeeded()) m_failed = true;
}

// One run per data folder: another run that holds it (a scheduled run waiting for a late file) is
// waited for while the user wants to; none when the user cancels.
std::optional<RunLock> MainForm::LockDataFolder(const DownloadRequest& request) {
    constexpr std::chrono::seconds kPatience{60};
    constexpr std::chrono::milliseconds kPoll{500};
    auto locked = ledrovo::LockDataFolder(request.dataFolder, platform::LocalTimeText());
    // Only a busy lock is waited for; any other failure falls through to an empty lock.
    while (!locked && locked.error().busy) {
        const std::string token(Profile(request.exchange).token);
        const Answer a =
            m_services.prompts->MsgBox("Another Ledrovo run is fetching the " + token + " files (" +
                                           locked.error().holder + ").\r\nPress OK to wait for it, or Cancel.",
                                       Buttons::OKCancel, Icon::Exclamation, "Download Busy");
        if (a != Answer::OK) return std::nullopt;
        m_services.prompts->SetHourglass(true);
        // Each OK waits up to 60 s, trying every 500 ms, which is at most 120 further tries before
        // the question comes back.
        for (auto waited = std::chrono::milliseconds(0); !locked && waited < kPatience; waited += kPoll) {
            if (m_services.clock) m_services.clock.sleep(kPoll);
            locked = ledrovo::LockDataFolder(request.dataFolder, platform::LocalTimeText());
        }
        m_services.prompts->SetHourglass(false);
    }
    // A lock file that cannot be made takes nothing from the run.
    return locked ? std::move(*locked) : RunLock{};
}

void MainForm::ExportClicked() {
    const ExportRequest request = BuildExportRequest();
    // The ledger is opened only when adjustment or rename-following needs it; otherwise a null
    // ledger is passed.
    auto opened = request.adjustHistory || request.followRenames ? Ledger::Open(LedgerPath(m_services.folders.dataRoot))
                                                                 : Result<std::unique_ptr<Ledger>>(nullptr);
    const std::unique_ptr<Ledger> ledger = opened ? std::move(*opened) : nullptr;
    IPrompts& prompts = *m_services.prompts;
    AdjustmentEvents adjustments;
    prompts.SetHourglass(true);
    // The events go to the local collector, which lives on this stack frame and so outlives the
    // call.
    const ExportResult result = RunExport(request, m_broker, RunEvents{&adjustments}, ledger.get());
    prompts.SetHourglass(false);
    for (const UserMessage& m : ExportMessages(request, result)) Show(prompts, m);
    // What the adjustment did (and did not do) is shown once the export's own messages are done.
    if (!adjustments.Empty()) prompts.MsgBox(adjustments.Summary(), Buttons::OK, Icon::Information, kAdjustedTitle);
}

void MainForm::DatabaseButtonClicked() {
    // Without the program, the button shows the help text instead of a folder browser.
    if (!m_brokerAvailable) {
        m_services.prompts->MsgBox(BrokerHelpText(), Buttons::OK, Icon::Information, "AmiBroker Error!");
        return;
    }
    const std::string path = m_services.prompts->BrowseForFolder("C:\\");
    if (path.empty()) return;
    // The label shows the chosen path while the question is asked, and is then reset to whichever
    // folder was kept.
    m_view->SetText(C::lblDatabaseName, path);
    std::string& folder = m_databaseFolders.at(static_cast<size_t>(m_exchange));
    if (ConfirmDatabaseFolder(*m_services.prompts, m_settings, m_exchange, folder, path))
        folder = m_view->Text(C::lblDatabaseName);
    m_view->SetText(C::lblDatabaseName, folder);
}

void MainForm::IndicesClicked() {
    IndexWindow().Show(m_view->WindowLeft(), kIndexDialogTopTwips);
}

void MainForm::SessionsClicked() {
    // The sessions window downloads through RunDownloadWindow, with the dates it picked turned
    // into a fetch request.
    SessionsForm::Where where{m_exchange, DataFolderPath(m_services.folders.dataRoot, m_exchange),
                              LedgerPath(m_services.folders.dataRoot), m_services.today};
    SessionsForm sessions(
        m_settings, std::move(where),
        [this](const std::vector<Date>& dates, const ProgressForm::ViewFactory& views) {
            RunDownloadWindow(BuildFetchRequest(dates), views);
        },
        [this](SessionsForm& f) { return m_view->NewSessionsView(f); });
    sessions.Load();
    sessions.Show();
}

void MainForm::ExitClicked() {
    m_exitRequested = true;
    // End releases the program, unloads the dialog and exits the view with ExitStatus().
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
    // The dialog is built on first use and loaded for the current exchange; later calls return it
    // with any unsaved edits.
    if (!m_index) {
        m_index = std::make_unique<IndexForm>(m_settings, *m_services.prompts,
                                              [this](IndexForm& f) { return m_view->NewIndexView(f); });
        m_index->SetOnSaved([this] { UpdateIndicesCaption(); });
        m_index->SetNamesFetch([this](Exchange exchange, const std::string& dataFolder) -> Result<> {
            // Asked while the user waits: one further try of a transient failure, soon.
            TransferPacing pacing;
            pacing.politeness.retries = 1;
            pacing.politeness.backoff = std::chrono::milliseconds(1000);
            HttpTransfer transfer(pacing);
            const Date today = m_services.today();
            // The calendar's session test is handed to FetchIndexNames as its filter of days.
            TradingCalendar calendar(dataFolder, exchange, today);
            const auto sources = LoadSources(m_services.folders.program, m_services.folders.dataRoot);
            // A failure to load the source table or to fetch the day is returned as the error that
            // IndexForm shows.
            if (!sources) return sources.failure();
            const auto day =
                FetchIndexNames(exchange, sources->table.Section(Profile(exchange).indexSection), dataFolder, transfer,
                                today, [&calendar](Date d) { return calendar.Classify(d).IsSession(); });
            if (!day) return day.failure();
            return Ok();
        });
        m_index->Load(m_exchange, DataFolderPath(m_services.folders.dataRoot, m_exchange));
    }
    return *m_index;
}

void MainForm::UpdateIndicesCaption() {
    // Going through IndexWindow creates the dialog when none is held, so the caption always comes
    // from a loaded selection.
    m_view->SetText(C::cmdIndex, IndexWindow().IndicesCaption());
}

}  // namespace ledrovo
