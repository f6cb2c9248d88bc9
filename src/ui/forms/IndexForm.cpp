#include "ui/forms/IndexForm.h"

#include "base/Text.h"

namespace ledrovo {
namespace {
using C = IndexCtl;
}

IndexForm::IndexForm(const SettingsStore& settings, IPrompts& prompts, const ViewFactory& makeView)
    : m_settings(settings), m_prompts(prompts), m_view(makeView(*this)) {}

void IndexForm::Load(Exchange exchange, const std::string& dataFolder) {
    // Filter: the exchange's indices only ("^" marks BSE's), then the others of its daily file.
    m_view->SetItems(C::lstIndex, IndexNamesFor(exchange, dataFolder));
    m_view->SetItems(C::lstAlias, {});
    m_view->SetChecked(C::chkAll, false);
    // Aliases, for every position the alias list does not have yet.
    for (int i = m_view->ItemCount(C::lstAlias); i < m_view->ItemCount(C::lstIndex); ++i)
        m_view->AddItem(C::lstAlias, m_settings.IndexAlias(m_view->ItemText(C::lstIndex, i)));
    // Ticks: an entry is ticked exactly when it has an alias.
    for (int i = 0; i < m_view->ItemCount(C::lstIndex); ++i) {
        if (m_view->ItemText(C::lstAlias, i).empty()) continue;
        SetIndexTick(i, true);
        m_view->SetItemChecked(C::lstAlias, i, true);
    }
}

IndexSelection IndexForm::Selection() const {
    IndexSelection entries;
    for (int i = 0; i < m_view->ItemCount(C::lstIndex); ++i)
        entries.push_back({m_view->ItemText(C::lstIndex, i), m_view->ItemChecked(C::lstIndex, i),
                           i < m_view->ItemCount(C::lstAlias) ? m_view->ItemText(C::lstAlias, i) : std::string()});
    return entries;
}

void IndexForm::SetIndexTick(int item, bool ticked) {
    if (m_view->ItemChecked(C::lstIndex, item) == ticked) return;
    m_view->SetItemChecked(C::lstIndex, item, ticked);
    IndexTickChanged(item);
}

std::string IndexForm::AskAlias(const std::string& indexName) const {
    const std::string typed = Trim(m_prompts.InputBox("Enter Alias/New Name for indices", "Alias!", indexName));
    return typed.empty() ? indexName : typed;
}

void IndexForm::IndexTickChanged(int item) {
    if (item < 0 || item >= m_view->ItemCount(C::lstIndex) || item >= m_view->ItemCount(C::lstAlias)) return;
    if (m_view->ItemChecked(C::lstIndex, item)) {
        if (!m_view->ItemText(C::lstAlias, item).empty()) return;
        m_view->SetItemText(C::lstAlias, item, AskAlias(m_view->ItemText(C::lstIndex, item)));
        m_view->SetItemChecked(C::lstAlias, item, true);
    } else {
        m_view->SetItemText(C::lstAlias, item, "");
        m_view->SetItemChecked(C::lstAlias, item, false);
    }
}

void IndexForm::IndexClicked() {
    m_view->SetListIndex(C::lstAlias, m_view->ListIndex(C::lstIndex));
}

void IndexForm::AliasTickChanged(int item) {
    // An alias's box only mirrors its index's tick.
    if (item < 0 || item >= m_view->ItemCount(C::lstIndex)) return;
    m_view->SetItemChecked(C::lstAlias, item, m_view->ItemChecked(C::lstIndex, item));
}

void IndexForm::AliasDoubleClicked() {
    const int row = m_view->ListIndex(C::lstAlias);
    if (row < 0 || row >= m_view->ItemCount(C::lstIndex) || !m_view->ItemChecked(C::lstAlias, row)) return;
    m_view->SetItemText(C::lstAlias, row, AskAlias(m_view->ItemText(C::lstIndex, row)));
}

void IndexForm::SelectAllClicked() {
    while (m_view->ItemCount(C::lstAlias) < m_view->ItemCount(C::lstIndex)) m_view->AddItem(C::lstAlias, "");
    // Each tick asks for the alias of an entry that has none, in list order.
    for (int i = 0; i < m_view->ItemCount(C::lstIndex); ++i) SetIndexTick(i, true);
}

void IndexForm::SaveClicked() {
    // A write the store refused has been reported by the store; the save is then no success.
    if (SaveIndexSelection(m_settings, Selection()))
        m_prompts.MsgBox("Data Saved Successfully", Buttons::OK, Icon::Information, "Indices Saved!");
    if (m_saved) m_saved();
    m_view->Hide();
}

void IndexForm::CancelClicked() {
    m_view->Hide();
}

}  // namespace ledrovo
