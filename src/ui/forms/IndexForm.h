#pragma once
// "Indices Configuration": which indices the index step fetches and under which alias. The dialog
// stays loaded, hidden, while an exchange is selected; its lists are the current choice.
#include <functional>
#include <memory>
#include <string>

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
    IndexForm(const SettingsStore& settings, IPrompts& prompts, const ViewFactory& makeView);

    IIndexView& View() { return *m_view; }

    // Fills the lists afresh for the exchange (its index list in dataFolder) from the settings;
    // discards unsaved edits.
    void Load(Exchange exchange, const std::string& dataFolder = {});
    void Show(int left, int topTwips) { m_view->ShowModalAt(left, topTwips); }

    // The entries as they stand in the lists, saved or not.
    IndexSelection Selection() const;
    // The Indices button's caption for the entries as they stand.
    std::string IndicesCaption() const { return IndexOptionsCaption(Selection()); }
    // Save raises this after its confirmation: the main window updates its Indices caption.
    void SetOnSaved(std::function<void()> saved) { m_saved = std::move(saved); }

    // Ticks from code run the tick rule at once, as a click does.
    void SetIndexTick(int item, bool ticked);

    // The user's actions. A view reports a click on an item's box after the box has changed.
    void IndexTickChanged(int item);
    void IndexClicked();
    void AliasTickChanged(int item);
    void AliasDoubleClicked();
    void SelectAllClicked();
    void SaveClicked();
    void CancelClicked();

private:
    std::string AskAlias(const std::string& indexName) const;

    const SettingsStore& m_settings;
    IPrompts& m_prompts;
    std::unique_ptr<IIndexView> m_view;
    std::function<void()> m_saved;
};

}  // namespace ledrovo
