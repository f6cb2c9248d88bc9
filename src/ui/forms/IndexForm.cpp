/*
 * Keeps the dialog's entries as the only record of names, ticks and aliases, and redraws the two
 * check lists from them. ShowEntries rebuilds m_rows, which maps each visible row to an entry, so
 * every row-based handler reaches its entry through EntryAt, and a row outside the list gives
 * null. Ticking an index asks for an alias when it has none and unticking clears it, while the
 * alias list's boxes only mirror those ticks. Save writes the entries through the settings and
 * then calls the saved callback.
 */
#include "ui/forms/IndexForm.h"

#include <set>

#include "base/Text.h"
#include "indices/IndexNames.h"

namespace ledrovo {
namespace {
using C = IndexCtl;
}

IndexForm::IndexForm(const SettingsStore& settings, IPrompts& prompts, const ViewFactory& makeView)
    : m_settings(settings), m_prompts(prompts), m_view(makeView(*this)) {}

void IndexForm::Load(Exchange exchange, const std::string& dataFolder) {
    m_exchange = exchange;
    m_dataFolder = dataFolder;
    // The exchange's indices only ("^" marks BSE's), then the others of its daily file; an entry is
    // ticked exactly when it has an alias.
    m_entries = LoadIndexSelection(m_settings, exchange, dataFolder);
    // The filter is cleared before ShowEntries reads it, so a newly loaded exchange shows all its
    // entries.
    m_view->SetText(C::txtFilter, "");
    m_view->SetChecked(C::chkAll, false);
    ShowEntries();
}

void IndexForm::Show(int left, int topTwips) {
    const bool hasDailyFile = Profile(m_exchange).indexFile != IndexFileFormat::None;
    // The fetch happens before the modal call because ShowModalAt returns only once the dialog has
    // been hidden.
    if (m_fetchNames && hasDailyFile && DailyFileIndexNames(m_exchange, m_dataFolder).empty()) FetchNames();
    m_view->ShowModalAt(left, topTwips);
}

void IndexForm::FetchNames() {
    m_prompts.SetHourglass(true);
    const Result<> fetched = m_fetchNames(m_exchange, m_dataFolder);
    m_prompts.SetHourglass(false);
    // On failure the entries stay as they were, and the method returns after the message without
    // redrawing.
    if (!fetched) {
        const std::string token(Profile(m_exchange).token);
        m_prompts.MsgBox("The names of the " + token +
                             " indices could not be had from the exchange: " + fetched.error() +
                             ".\r\n\r\nThe list shows the indices known so far. Open this window again to ask once "
                             "more; a download of index quotes also keeps the names of the files it reads.",
                         Buttons::OK, Icon::Exclamation, "Index Names");
        return;
    }
    // The new names after the entries there are, each with the alias stored under it; edits stay.
    std::set<std::string> listed;
    for (const auto& e : m_entries) listed.insert(Upper(e.name));
    for (const auto& name : IndexNamesFor(m_exchange, m_dataFolder)) {
        // Names are compared upper-cased, so NIFTY 50 and Nifty 50 count as one entry; insert's
        // second member is false for a name already listed.
        if (!listed.insert(Upper(name)).second) continue;
        const std::string alias = m_settings.IndexAlias(name);
        m_entries.push_back({name, !alias.empty(), alias});
    }
    ShowEntries();
}

IndexEntry* IndexForm::EntryAt(int item) {
    if (item < 0 || item >= static_cast<int>(m_rows.size())) return nullptr;
    return &m_entries.at(m_rows[static_cast<size_t>(item)]);
}

void IndexForm::ShowEntries() {
    // Matching is a case-insensitive substring test on the trimmed filter. An empty filter matches
    // every name, because find of an empty string returns 0.
    const std::string filter = Upper(Trim(m_view->Text(C::txtFilter)));
    m_rows.clear();
    std::vector<std::string> names, aliases;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (Upper(m_entries[i].name).find(filter) == std::string::npos) continue;
        m_rows.push_back(i);
        names.push_back(m_entries[i].name);
        aliases.push_back(m_entries[i].alias);
    }
    m_view->SetItems(C::lstIndex, names);
    m_view->SetItems(C::lstAlias, aliases);
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) ShowRow(row);
    ShowCount();
}

void IndexForm::ShowRow(int item) {
    const IndexEntry* e = EntryAt(item);
    if (!e) return;
    m_view->SetItemChecked(C::lstIndex, item, e->ticked);
    m_view->SetItemText(C::lstAlias, item, e->alias);
    m_view->SetItemChecked(C::lstAlias, item, e->ticked);
}

void IndexForm::ShowCount() {
    size_t ticked = 0;
    for (const auto& e : m_entries) ticked += e.ticked ? 1 : 0;
    m_view->SetText(C::lblCount, std::to_string(ticked) + " of " + std::to_string(m_entries.size()) + " ticked");
}

void IndexForm::SetIndexTick(int item, bool ticked) {
    if (m_view->ItemChecked(C::lstIndex, item) == ticked) return;
    m_view->SetItemChecked(C::lstIndex, item, ticked);
    IndexTickChanged(item);
}

std::string IndexForm::AskAlias(const std::string& indexName) const {
    const std::string typed = Trim(m_prompts.InputBox("Enter Alias/New Name for indices", "Alias!", indexName));
    // A blank answer falls back to the index name, so a ticked entry never ends up with an empty
    // alias.
    return typed.empty() ? indexName : typed;
}

void IndexForm::IndexTickChanged(int item) {
    IndexEntry* e = EntryAt(item);
    if (!e) return;
    e->ticked = m_view->ItemChecked(C::lstIndex, item);
    // Unticking drops the alias, and ticking an entry that has none asks for one. This keeps the
    // rule that an entry is ticked exactly when it has an alias.
    if (!e->ticked)
        e->alias.clear();
    else if (e->alias.empty())
        e->alias = AskAlias(e->name);
    ShowRow(item);
    ShowCount();
}

void IndexForm::IndexClicked() {
    m_view->SetListIndex(C::lstAlias, m_view->ListIndex(C::lstIndex));
}

void IndexForm::AliasTickChanged(int item) {
    // An alias's box only mirrors its index's tick.
    if (const IndexEntry* e = EntryAt(item)) m_view->SetItemChecked(C::lstAlias, item, e->ticked);
}

void IndexForm::AliasDoubleClicked() {
    const int row = m_view->ListIndex(C::lstAlias);
    IndexEntry* e = EntryAt(row);
    // An unticked entry's alias cannot be edited, since giving it one would break the tick-alias
    // rule.
    if (!e || !e->ticked) return;
    e->alias = AskAlias(e->name);
    ShowRow(row);
}

void IndexForm::SelectAllClicked() {
    // Each tick asks for the alias of an entry that has none, in list order.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) SetIndexTick(i, true);
}

void IndexForm::FilterChanged() {
    ShowEntries();
}

void IndexForm::SaveClicked() {
    // A write the store refused has been reported by the store; the save is then no success.
    if (SaveIndexSelection(m_settings, m_entries))
        m_prompts.MsgBox("Data Saved Successfully", Buttons::OK, Icon::Information, "Indices Saved!");
    // The callback and the hide run whether or not the save succeeded.
    if (m_saved) m_saved();
    m_view->Hide();
}

void IndexForm::CancelClicked() {
    m_view->Hide();
}

}  // namespace ledrovo
