#pragma once
// "Indices Configuration": which indices the index step fetches and under which alias. The dialog
// stays loaded, hidden, while an exchange is selected; its entries are the current choice. The
// lists show the entries whose names contain the filter's text, so a row of the lists is an entry
// only while the filter stands: the form keeps the entries and maps rows to them.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "services/Prompts.h"
#include "indices/IndexSelection.h"
#include "settings/SettingsStore.h"
#include "ui/forms/FormView.h"
#include "ui/forms/IndexWindowTable.h"

namespace ledrovo {

class IndexForm;

class IIndexView : public virtual IFormView {
public:
    // Shows the dialog modally with its left edge at left (screen pixels) and its top topTwips below
    // the top of the screen; returns when it has been hidden.
    virtual void ShowModalAt(int left, int topTwips) = 0;
    virtual void Hide() = 0;
};

class IndexForm {
public:
    using ViewFactory = std::function<std::unique_ptr<IIndexView>(IndexForm&)>;
    // Asks the exchange for the names of its newest daily index file and keeps them in dataFolder
    // (RememberIndexNames); why not, when they cannot be had.
    using NamesFetch = std::function<Result<>(Exchange exchange, const std::string& dataFolder)>;

    IndexForm(const SettingsStore& settings, IPrompts& prompts, const ViewFactory& makeView);

    IIndexView& View() { return *m_view; }

    // Fills the lists afresh for the exchange (its index list in dataFolder) from the settings;
    // discards unsaved edits and clears the filter.
    void Load(Exchange exchange, const std::string& dataFolder = {});
    // Shows the dialog. An exchange whose daily file's names are neither kept nor shipped (BSE
    // before a run has read one of its files) has them asked for first, when fetchNames is set.
    void Show(int left, int topTwips);
    void SetNamesFetch(NamesFetch fetch) { m_fetchNames = std::move(fetch); }

    // The entries, saved or not, whatever the filter shows.
    IndexSelection Selection() const { return m_entries; }
    // The Indices button's caption for the entries as they stand.
    std::string IndicesCaption() const { return IndexOptionsCaption(m_entries); }
    // Save raises this after its confirmation: the main window updates its Indices caption.
    void SetOnSaved(std::function<void()> saved) { m_saved = std::move(saved); }

    // Ticks from code run the tick rule at once, as a click does; item is a row of the lists.
    void SetIndexTick(int item, bool ticked);

    // The user's actions. A view reports a click on an item's box after the box has changed.
    void IndexTickChanged(int item);
    void IndexClicked();
    void AliasTickChanged(int item);
    void AliasDoubleClicked();
    void SelectAllClicked();  // ticks every entry the lists show
    void FilterChanged();     // the filter's text, as it stands in its box
    void SaveClicked();
    void CancelClicked();

private:
    std::string AskAlias(const std::string& indexName) const;
    // The entry a row of the lists shows; null for no row.
    IndexEntry* EntryAt(int item);
    // The lists filled from the entries the filter lets through, and the count below them.
    void ShowEntries();
    void ShowRow(int item);
    void ShowCount();
    // The names of the exchange's daily file asked for; the entries gain the new ones.
    void FetchNames();

    const SettingsStore& m_settings;
    IPrompts& m_prompts;
    std::unique_ptr<IIndexView> m_view;
    std::function<void()> m_saved;
    NamesFetch m_fetchNames;
    Exchange m_exchange = Exchange::NSE;
    std::string m_dataFolder;
    IndexSelection m_entries;
    std::vector<std::size_t> m_rows;  // the entry each row of the lists shows
};

}  // namespace ledrovo
