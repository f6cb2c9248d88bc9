#pragma once
// "Indices Configuration": which indices the index download fetches and under which alias. The
// dialog stays loaded, hidden, while an exchange is selected; its lists are the current choice.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/FormView.h"
#include "base/RunState.h"
#include "indices/IndexList.h"
#include "indices/IndexWindowTable.h"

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
    IndexForm(RunState& run, const ViewFactory& makeView);

    IIndexView& View() { return *m_view; }

    // Load: fills the lists afresh for the exchange from the settings; discards unsaved edits.
    void Form_Load(std::int16_t exchange);
    void Show(int left, int topTwips) { m_view->ShowModalAt(left, topTwips); }

    // The entries as they stand in the lists, saved or not.
    IndexSelection Selection() const;
    // The Indices button's caption for the entries as they stand.
    std::string IndexOptions() const { return IndexOptionsCaption(Selection()); }
    // Save raises this after its confirmation: the main window updates its Indices caption.
    void SetOnSaved(std::function<void()> saved) { m_saved = std::move(saved); }

    // Ticks from code run the ItemCheck rule at once, as a click does.
    void SetIndexTick(int item, bool ticked);

    // Events of the dialog. A view reports a click on an item's box after the box has changed.
    void lstIndex_ItemCheck(int item);
    void lstIndex_MouseUp();
    void lstAlias_ItemCheck(int item);
    void lstAlias_DblClick();
    void chkAll_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

private:
    std::string AskAlias(const std::string& indexName) const;

    RunState& m_run;
    std::unique_ptr<IIndexView> m_view;
    std::function<void()> m_saved;
};

}  // namespace ledrovo
