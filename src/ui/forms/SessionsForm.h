#pragma once
// The "Sessions" window: a month of the selected exchange, a cell a day, painted by what the ledger
// knows of it (fetched, failed, not published, a holiday or weekend) or, for a day without a row,
// what the exchange's calendar makes of it (not asked, a special session, a holiday, a weekend);
// the reason, rows and sources of the day picked; "Fetch missing" for the month's failed and
// unasked sessions, those dates alone; and the two switches of adjusted history.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "ledger/Ledger.h"
#include "settings/SettingsStore.h"
#include "ui/forms/FormView.h"
#include "ui/forms/ProgressForm.h"
#include "ui/forms/SessionsWindowTable.h"

namespace ledrovo {

class SessionsForm;

class ISessionsView : public virtual IFormView {
public:
    // Shows the window modally; returns when it has been hidden.
    virtual void ShowModal() = 0;
    virtual void Hide() = 0;
    // The progress window of a fetch, over this one.
    virtual std::unique_ptr<IProgressView> NewProgressView(ProgressForm& form) = 0;
};

// One day of the month shown.
struct SessionDay {
    Date date{};
    SessionState state = SessionState::NotAsked;
    std::string reason;  // the ledger's reason, or the calendar's why for a day without a row
    std::vector<FileRecord> files;
    std::string recorded;  // when the ledger recorded it; empty without a row
};

class SessionsForm {
public:
    using ViewFactory = std::function<std::unique_ptr<ISessionsView>(SessionsForm&)>;
    // Downloads exactly these dates (a run shown in a progress window made by progressViews).
    using FetchDates =
        std::function<void(const std::vector<Date>& dates, const ProgressForm::ViewFactory& progressViews)>;

    struct Where {
        Exchange exchange = Exchange::NSE;
        std::string dataFolder;  // the exchange's: its kept holiday lists
        std::string ledgerPath;
        std::function<Date()> today;
    };

    SessionsForm(const SettingsStore& settings, Where where, FetchDates fetch, const ViewFactory& makeView);

    ISessionsView& View() { return *m_view; }

    // Today's month, today picked; the boxes from the settings.
    void Load();
    void Show() { m_view->ShowModal(); }
    // The month of day, with day picked.
    void ShowMonth(Date day);

    Date MonthShown() const { return m_first; }
    const std::vector<SessionDay>& Days() const { return m_days; }
    // The failed, unpublished and unasked sessions of the month, up to today.
    std::vector<Date> MissingDates() const;

    // The user's actions.
    void PreviousMonthClicked();
    void NextMonthClicked();
    void DayClicked();  // the grid's current cell
    void FetchMissingClicked();
    void AdjustHistoryToggled();
    void FollowRenamesToggled();
    void CloseClicked() { m_view->Hide(); }

    // The grid's cell of a day of the month shown; -1 for another month.
    int CellOf(Date d) const;

private:
    void ReadMonth();
    void ShowDetails();

    const SettingsStore& m_settings;
    Where m_where;
    FetchDates m_fetch;
    std::unique_ptr<ISessionsView> m_view;
    Date m_first{};   // the first of the month shown
    Date m_picked{};  // the day whose details are shown
    int m_lead = 0;   // the grid's cells before the first (weeks begin on Monday)
    std::vector<SessionDay> m_days;
    std::optional<std::string> m_ledgerFault;  // why the ledger could not be read
};

}  // namespace ledrovo
