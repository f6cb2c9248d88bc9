/*
 * A Qt dialog that keeps two row-aligned lists: row i of lstAlias holds the alias of the index in
 * row i of lstIndex. Form_Load fills both from the settings. From then on, ticking an index asks
 * for its alias through the itemChanged handlers, unticking clears it, and the alias boxes only
 * follow the index ticks. Save hands Selection(), the lists as they stand, to SaveIndexSelection;
 * Cancel writes nothing.
 */
#include "indices/frmIndex.h"

#include "app/Prompts.h"
#include "app/modLedrovo.h"
#include "settings/modRegister.h"
#include "ui/main/Twips.h"

namespace ledrovo {
namespace {

template <class T>
T* Named(T* w, const char* name) {
    // Returns w, so a widget can be created, named and stored in one statement.
    w->setObjectName(name);
    return w;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

frmIndex::frmIndex(QWidget* parent) : QDialog(parent) {
    setObjectName("frmIndex");
    setWindowTitle("Indices Configuration");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(Tw(4620), Tw(3630));
    QFont font("Tahoma");
    font.setPointSizeF(8.25);
    setFont(font);

    // Every widget gets a parent, so Qt deletes it with the dialog; the member pointers own
    // nothing.
    Frame1 = Named(new QFrame(this), "Frame1");
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    PlaceTwips(Frame1, 60, 45, 4500, 2970);

    QFont bold = font;
    bold.setBold(true);
    lblIndex = Named(new QLabel("NSE Index", Frame1), "lblIndex");
    lblIndex->setFont(bold);
    PlaceTwips(lblIndex, 120, 120, 2055, 255);
    lblAlias = Named(new QLabel("Alias / New Name", Frame1), "lblAlias");
    lblAlias->setFont(bold);
    PlaceTwips(lblAlias, 2325, 120, 2055, 255);

    lstIndex = Named(new QListWidget(Frame1), "lstIndex");
    PlaceTwips(lstIndex, 120, 405, 2055, 2130);
    lstAlias = Named(new QListWidget(Frame1), "lstAlias");
    PlaceTwips(lstAlias, 2325, 405, 2055, 2130);

    chkAll = Named(new QCheckBox("Select All", Frame1), "chkAll");
    PlaceTwips(chkAll, 120, 2610, 1695, 255);

    cmdSave = Named(new QPushButton("&Save", this), "cmdSave");
    PlaceTwips(cmdSave, 1110, 3105, 1155, 405);
    cmdCancel = Named(new QPushButton("&Cancel", this), "cmdCancel");
    PlaceTwips(cmdCancel, 2355, 3105, 1155, 405);

    // itemChanged is raised at once, inside the statement that ticked the item, for a click and
    // for a tick made from code alike: Load and Select All rely on it.
    connect(lstIndex, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lstIndex_ItemCheck(lstIndex->row(item)); });
    connect(lstAlias, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lstAlias_ItemCheck(lstAlias->row(item)); });
    connect(lstIndex, &QListWidget::clicked, this, [this] { lstIndex_MouseUp(); });
    connect(lstAlias, &QListWidget::itemDoubleClicked, this, [this] { lstAlias_DblClick(); });
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAll_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

QListWidgetItem* frmIndex::CheckItem(const QString& text) {
    auto* item = new QListWidgetItem(text);
    // The item is checkable but not editable: an alias's text changes only through AskAlias.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

void frmIndex::Form_Load(std::int16_t exchange) {
    lstIndex->clear();
    lstAlias->clear();
    chkAll->setChecked(false);
    for (const auto& name : AllIndexNames()) lstIndex->addItem(CheckItem(Q(name)));

    // Filter, from the last entry to the first.
    for (int i = lstIndex->count() - 1; i >= 0; --i) {
        const bool bse = lstIndex->item(i)->text().contains('^');
        if ((exchange == modLedrovo::kNSE && bse) || (exchange == modLedrovo::kBSE && !bse))
            delete lstIndex->takeItem(i);
    }

    // Aliases, for every position the alias list does not have yet.
    for (int i = lstAlias->count(); i < lstIndex->count(); ++i) {
        // After the clear the alias list is empty, so every index row gets an alias item at its
        // own row, read from the setting named by the index and trimmed.
        const std::string name = lstIndex->item(i)->text().toStdString();
        lstAlias->insertItem(i, CheckItem(Q(modRegister::Trim(modRegister::ReadSettingValue(name)))));
    }

    // Ticks: an entry is ticked exactly when it has an alias.
    for (int i = 0; i < lstIndex->count(); ++i) {
        if (lstAlias->item(i)->text().isEmpty()) continue;
        // The index is ticked before its alias: its handler finds the alias text and asks nothing,
        // and the alias's handler then sees equal ticks. Ticked the other way round,
        // lstAlias_ItemCheck would untick the alias again.
        lstIndex->item(i)->setCheckState(Qt::Checked);
        lstAlias->item(i)->setCheckState(Qt::Checked);
    }
}

IndexSelection frmIndex::Selection() const {
    IndexSelection entries;
    for (int i = 0; i < lstIndex->count(); ++i) {
        // A missing alias row gives an empty alias; the tick is read from the index row only.
        const QListWidgetItem* alias = lstAlias->item(i);
        entries.push_back({lstIndex->item(i)->text().toStdString(), lstIndex->item(i)->checkState() == Qt::Checked,
                           alias ? alias->text().toStdString() : std::string()});
    }
    return entries;
}

std::string frmIndex::AskAlias(const std::string& indexName) const {
    const std::string typed =
        modRegister::Trim(Prompts().InputBox("Enter Alias/New Name for indices", "Alias!", indexName));
    // A blank answer keeps the index name, so a ticked entry is not left without an alias, which
    // the next Load would read as unticked.
    return typed.empty() ? indexName : typed;
}

void frmIndex::lstIndex_ItemCheck(int item) {
    QListWidgetItem* index = lstIndex->item(item);
    QListWidgetItem* alias = lstAlias->item(item);
    if (!index || !alias) return;
    if (index->checkState() == Qt::Checked) {
        // An alias already there is kept, so Load's ticks ask nothing.
        if (!alias->text().isEmpty()) return;
        alias->setText(Q(AskAlias(index->text().toStdString())));
        alias->setCheckState(Qt::Checked);
    } else {
        alias->setText(QString());
        alias->setCheckState(Qt::Unchecked);
    }
}

void frmIndex::lstIndex_MouseUp() {
    lstAlias->setCurrentRow(lstIndex->currentRow());
}

void frmIndex::lstAlias_ItemCheck(int item) {
    // An alias's box only mirrors its index's tick.
    const QListWidgetItem* index = lstIndex->item(item);
    QListWidgetItem* alias = lstAlias->item(item);
    if (!index || !alias) return;
    // A click on an alias box is undone at once.
    if (alias->checkState() != index->checkState()) alias->setCheckState(index->checkState());
}

void frmIndex::lstAlias_DblClick() {
    const int row = lstAlias->currentRow();
    QListWidgetItem* alias = lstAlias->item(row);
    const QListWidgetItem* index = lstIndex->item(row);
    // Only a ticked alias can be renamed; with no current row, both items are null.
    if (!alias || !index || alias->checkState() != Qt::Checked) return;
    alias->setText(Q(AskAlias(index->text().toStdString())));
}

// Padding first gives every index row an alias row, so each tick's lstIndex_ItemCheck finds its
// partner.
void frmIndex::chkAll_Click() {
    while (lstAlias->count() < lstIndex->count()) lstAlias->addItem(CheckItem(QString()));
    // Each tick asks for the alias of an entry that has none, in list order.
    for (int i = 0; i < lstIndex->count(); ++i) lstIndex->item(i)->setCheckState(Qt::Checked);
}

void frmIndex::cmdSave_Click() {
    // A write the store refused has been reported by the store; the save is then no success.
    if (SaveIndexSelection(Selection()))
        Prompts().MsgBox("Data Saved Successfully", Buttons::OK, Icon::Information, "Indices Saved!");
    // The signal is emitted and the dialog accepted whether or not every write succeeded; only the
    // confirmation depends on it.
    emit saved();
    accept();
}

void frmIndex::cmdCancel_Click() {
    reject();
}

}  // namespace ledrovo
