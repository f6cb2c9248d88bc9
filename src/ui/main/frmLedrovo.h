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

#include "app/MainControls.h"

namespace ledrovo {

class frmLedrovo : public QWidget, public IMainControls {
    Q_OBJECT
public:
    explicit frmLedrovo(QWidget* parent = nullptr);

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
    std::string IndexCaption() const override { return cmdIndex->text().toStdString(); }

    // Sets a box's value from code; its Click handler runs at once when the value changes.
    static void SetValue(QCheckBox* box, int value);

    // Handlers of the Part's controls.
    void chkOptionData_Click();
    void chkScriptName_Click();

    // The load routine; runs once before the window is shown.
    void Form_Load();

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

private:
    void SelectFilter(FilterEntry e, bool selected);
};

}  // namespace ledrovo
