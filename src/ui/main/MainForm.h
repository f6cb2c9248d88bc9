#pragma once
// The main window's behaviour: the load routine with the unattended sequence, the exchange list,
// the check boxes that store their settings, and the buttons. It talks to its window only through
// IMainView, so every window toolkit and the headless run share it.
#include <functional>
#include <memory>
#include <string>

#include "amibroker/AmiWindow.h"
#include "base/FormView.h"
#include "base/MainControls.h"
#include "base/RunState.h"
#include "download/ProgressForm.h"
#include "indices/IndexForm.h"
#include "ui/main/MainWindowTable.h"

namespace ledrovo {

class MainForm;

class IMainView : public virtual IFormView {
public:
    // The window's left edge on the screen, in pixels (the indices dialog is placed there).
    virtual int WindowLeft() const = 0;
    // Ends the program: the window closes and the event loop returns status.
    virtual void Exit(int status) = 0;
    // Views of the other two windows, owned by the window toolkit of this one.
    virtual std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) = 0;
    virtual std::unique_ptr<IIndexView> NewIndexView(IndexForm& form) = 0;
};

using MainViewFactory = std::function<std::unique_ptr<IMainView>(MainForm&)>;

class MainForm : public IMainControls, public amibroker::IAmiWindow {
public:
    // watchdogMs: the progress window's transfer watchdog (tests shorten it).
    MainForm(RunState& run, const MainViewFactory& makeView, int watchdogMs = ProgressForm::kWatchdogInterval);
    ~MainForm() override;

    IMainView& View() { return *m_view; }

    // The load routine; runs once before the window is shown. In automatic mode it carries out the
    // whole run and ends the program.
    void Form_Load();
    // The exchange a refused pick returns to (the list's remembered choice).
    void SetSourceTag(int exchange) { m_sourceTag = std::to_string(exchange); }

    // Events of the window.
    void cboSource_Click();
    void cboSource_GotFocus();
    void chkOptionData_Click();
    void chkScriptName_Click();
    void cmdDownload_Click();
    void cmdExportToAmi_Click();
    void cmdAmiError_Click();
    void cmdIndex_Click();
    void cmdExit_Click();
    // The window is being closed by the user; closing is never refused.
    void Form_QueryUnload();

    // From code: the change runs the Click handler at once, as a user's change does.
    void SelectSource(int index);
    void SetCheck(int control, bool checked);

    // The Indices button's caption from the indices dialog's entries.
    void IndexOptions();
    IndexForm& IndexWindow();

    bool ExitRequested() const { return m_exitRequested; }

    // IMainControls: the controls as they stand at this moment.
    Date FromDate() const override;
    Date ToDate() const override;
    bool AllowWeekday() const override;
    bool CreateMetastock() const override;
    bool ScriptName() const override;
    bool OptionData() const override;
    bool Contract() const override;
    bool FilterSelected(FilterEntry e) const override;
    int DownloadOption() const override;
    std::string IndexCaption() const override { return m_indexCaption; }

    // amibroker::IAmiWindow
    std::string DatabaseLabel() const override;
    void SetDatabaseLabel(const std::string& text) override;
    std::string AmiErrorCaption() const override;
    void SetAmiErrorCaption(const std::string& caption) override;
    void SetExportEnabled(bool enabled) override;

private:
    void LoadSteps();
    void RunDownloadWindow();
    void UnloadIndexWindow() { m_index.reset(); }

    RunState& m_run;
    std::unique_ptr<IMainView> m_view;
    int m_watchdogMs;
    std::unique_ptr<IndexForm> m_index;
    std::string m_indexCaption = "&Indices - Selected";
    std::string m_sourceTag;
    bool m_exitRequested = false;
};

}  // namespace ledrovo
