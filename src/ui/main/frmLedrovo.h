#pragma once
// The main window: the exchange, the date range, the options and the buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <memory>

#include "amibroker/AmiWindow.h"
#include "app/MainControls.h"

namespace ledrovo {

class frmIndex;

class frmLedrovo : public QWidget, public IMainControls, public amibroker::IAmiWindow {
    Q_OBJECT
public:
    explicit frmLedrovo(QWidget* parent = nullptr);
    ~frmLedrovo() override;

    // IMainControls
    Date FromDate() const override;
    Date ToDate() const override;
    bool AllowWeekday() const override { return chkAllowWeekday->isChecked(); }
    bool CreateMetastock() const override { return chkCreateMetastock->isChecked(); }
    bool ScriptName() const override { return chkScriptName->isChecked(); }
    bool OptionData() const override { return chkOptionData->isChecked(); }
    bool Contract() const override { return chkContract->isChecked(); }
    bool FilterSelected(FilterEntry e) const override;
    int DownloadOption() const override { return cboDownloadOption->currentIndex(); }
    std::string IndexCaption() const override { return m_indexCaption; }

    // amibroker::IAmiWindow
    std::string DatabaseLabel() const override { return lblDatabaseName->text().toStdString(); }
    void SetDatabaseLabel(const std::string& text) override { lblDatabaseName->setText(QString::fromStdString(text)); }
    std::string AmiErrorCaption() const override { return cmdAmiError->text().toStdString(); }
    void SetAmiErrorCaption(const std::string& caption) override {
        cmdAmiError->setText(QString::fromStdString(caption));
    }
    void SetExportEnabled(bool enabled) override { cmdExportToAmi->setEnabled(enabled); }

    // Sets a box's value from code; its Click handler runs at once when the value changes.
    static void SetValue(QCheckBox* box, int value);

    // Handlers of the Part's controls.
    void chkOptionData_Click();
    void chkScriptName_Click();

    // The load routine; runs once before the window is shown.
    void Form_Load();

    // Selects an exchange from code; its Click handler runs at once, as a user's choice does.
    void SelectSource(int index);
    void cboSource_Click();
    void cboSource_GotFocus();
    void cmdDownload_Click();
    void cmdExportToAmi_Click();
    void cmdAmiError_Click();
    void cmdIndex_Click();
    void cmdExit_Click();
    void IndexOptions();

    // The indices dialog, loaded from the first exchange selection on.
    frmIndex* IndexWindow();

    // Transfer watchdog of the download window (tests shorten it).
    void SetWatchdogInterval(int ms) { m_watchdogInterval = ms; }

    // Set once cmdExit ran: the program ends.
    bool ExitRequested() const { return m_exitRequested; }

    QLabel* lblDatabase;
    QLabel* lblDatabaseName;
    QPushButton* cmdAmiError;
    QFrame* Frame1;
    QComboBox* cboSource;
    QComboBox* cboDownloadOption;
    QLabel* lblFrom;
    QDateEdit* txtFrom;
    QLabel* lblTo;
    QDateEdit* txtTo;
    QListWidget* cboFilter;
    QCheckBox* chkScriptName;
    QCheckBox* chkContract;
    QCheckBox* chkOptionData;
    QCheckBox* chkCreateMetastock;
    QCheckBox* chkAllowWeekday;
    QPushButton* cmdDownload;
    QPushButton* cmdExportToAmi;
    QPushButton* cmdIndex;
    QPushButton* cmdExit;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectFilter(FilterEntry e, bool selected);
    void LoadSteps();
    // Seams to the other windows and the charting program.
    void ProbeAmiBroker();
    void ReleaseAmiBroker();
    void ReloadIndexWindow();
    void UnloadIndexWindow();
    void ShowIndexWindow();
    void RunDownloadWindow();
    bool m_exitRequested = false;
    int m_watchdogInterval = 65356;
    std::unique_ptr<frmIndex> m_index;
    std::string m_indexCaption = "&Indices - Selected";
};

}  // namespace ledrovo
