#pragma once
// "Indices Configuration": which indices the index download fetches and under which alias.
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>

#include "indices/IndexList.h"

namespace ledrovo {

class frmIndex : public QDialog {
    Q_OBJECT
public:
    explicit frmIndex(QWidget* parent = nullptr);

    // Load: fills the lists afresh for the exchange (modLedrovo::gExchange) from the settings.
    // Calling it again is a reload: unsaved edits are discarded.
    void Form_Load(std::int16_t exchange);

    // The entries as they stand in the lists, saved or not.
    IndexSelection Selection() const;
    // The Indices button's caption for the entries as they stand.
    std::string IndexOptions() const { return IndexOptionsCaption(Selection()); }

    // Handlers of the controls.
    void lstIndex_ItemCheck(int item);
    void lstIndex_MouseUp();
    void lstAlias_ItemCheck(int item);
    void lstAlias_DblClick();
    void chkAll_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

    QFrame* Frame1;
    QLabel* lblIndex;
    QLabel* lblAlias;
    QListWidget* lstIndex;
    QListWidget* lstAlias;
    QCheckBox* chkAll;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

signals:
    // Raised by Save after the confirmation: the main window updates its Indices caption.
    void saved();

private:
    std::string AskAlias(const std::string& indexName) const;
    static QListWidgetItem* CheckItem(const QString& text);
};

}  // namespace ledrovo
