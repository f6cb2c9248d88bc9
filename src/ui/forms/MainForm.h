#pragma once
// The main window's behaviour: the load routine, the exchange list, the check boxes that store
// their settings, and the buttons. A download is asked for as a request built from the controls
// when Download is pressed; the window is reached only through IMainView, so every window toolkit
// and the behaviour tests share this form.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "amibroker/BrokerSession.h"
#include "archive/ArchiveExtractor.h"
#include "base/Exchanges.h"
#include "services/Services.h"
#include "download/DownloadRequest.h"
#include "download/RunLock.h"
#include "export/Export.h"
#include "settings/SettingsStore.h"
#include "ui/forms/FormView.h"
#include "ui/forms/IndexForm.h"
#include "ui/forms/MainWindowTable.h"
#include "ui/forms/ProgressForm.h"
#include "ui/forms/SessionsForm.h"

namespace ledrovo {

class MainForm;

class IMainView : public virtual IFormView {
public:
    // The window's left edge on the screen, in pixels (the indices dialog is placed there).
    virtual int WindowLeft() const = 0;
    // Ends the program: the window closes and the event loop returns status.
    virtual void Exit(int status) = 0;
    // Views of the other windows, owned by the window toolkit of this one.
    virtual std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) = 0;
    virtual std::unique_ptr<IIndexView> NewIndexView(IndexForm& form) = 0;
    virtual std::unique_ptr<ISessionsView> NewSessionsView(SessionsForm& form) = 0;
};

using MainViewFactory = std::function<std::unique_ptr<IMainView>(MainForm&)>;

class MainForm {
public:
    // watchdogMs: the progress window's transfer watchdog (tests shorten it).
    MainForm(const Services& services, const MainViewFactory& makeView, int watchdogMs = kWatchdogIntervalMs);
    ~MainForm();

    IMainView& View() { return *m_view; }

    // The load routine; runs once before the window is shown.
    void Load();
    // The exchange a refused pick returns to (the list's remembered choice; none: NSE).
    void SetLastAccepted(std::optional<Exchange> exchange) { m_lastAccepted = exchange; }

    // The user's actions on the window.
    void SourceChosen();
    void SourceFocused();
    void OptionDataToggled();
    void SwapBseCodeToggled();
    void DownloadClicked();
    void ExportClicked();
    void DatabaseButtonClicked();
    void IndicesClicked();
    void SessionsClicked();
    void ExitClicked();
    // The close box: closing is never refused, and ends the program as Exit does.
    void Closing();

    // From code: the change runs its handler at once, as a user's change does.
    void SelectSource(Exchange exchange);
    void SetCheck(int control, bool checked);

    // The request the controls describe as they stand, and the export's.
    DownloadRequest BuildDownloadRequest();
    // The request of the sessions window's Fetch missing: the controls' choices for exactly these
    // dates (in order), their day files always.
    DownloadRequest BuildFetchRequest(const std::vector<Date>& dates);
    ExportRequest BuildExportRequest() const;

    // The Indices button's caption from the indices dialog's entries.
    void UpdateIndicesCaption();
    IndexForm& IndexWindow();

    Exchange SelectedExchange() const { return m_exchange; }
    const std::string& DatabaseFolder(Exchange exchange) const {
        return m_databaseFolders.at(static_cast<size_t>(exchange));
    }
    BrokerSession& Broker() { return m_broker; }
    bool ExitRequested() const { return m_exitRequested; }
    // The program's exit status, for Exit and the close box alike: 1 after a failed start or a
    // download run that did not succeed.
    int ExitStatus() const { return m_failed ? 1 : 0; }

private:
    void LoadSteps();
    // Runs the download in a progress window made by views, recording its dates in the ledger.
    void RunDownloadWindow(const DownloadRequest& request, const ProgressForm::ViewFactory& views);
    std::optional<RunLock> LockDataFolder(const DownloadRequest& request);
    void AskDefaultExchange();
    // False when the start cannot go on (the error trap is shown).
    bool Probe();
    void End();
    void UnloadIndexWindow() { m_index.reset(); }

    Services m_services;
    SettingsStore m_settings;
    BrokerSession m_broker;        // the automation object is kept until the program ends
    ArchivePasswords m_passwords;  // a refused password is not asked again in the program's life
    std::unique_ptr<IMainView> m_view;
    int m_watchdogMs;
    std::unique_ptr<IndexForm> m_index;

    Exchange m_exchange = Exchange::NSE;  // the exchange selected in the list
    std::optional<Exchange> m_lastAccepted;
    // The two boxes' settings as they stood at start: a change of exchange puts the Option Data box
    // back to its value, and the Swap BSE Code box asks its question only when it was 0.
    bool m_optionDataAtStart = false, m_swapBseCodeAtStart = false;
    std::array<std::string, kAllExchanges.size()> m_databaseFolders;
    bool m_settingsBusy = false;     // the Swap BSE Code box ignores clicks while set
    bool m_brokerAvailable = false;  // the probe reached the charting program
    bool m_failed = false;
    bool m_exitRequested = false;
};

}  // namespace ledrovo
