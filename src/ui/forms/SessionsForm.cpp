/*
 * Runs the Sessions window. ShowMonth sets the month shown and the picked day, then ReadMonth
 * builds one SessionDay per date. Each day comes from the ledger's row for that date or, without a
 * row, from the kept trading calendar. The grid cells, colours, month label, Fetch missing button
 * and details label are then filled from m_days, with m_lead mapping day numbers to grid cells.
 * Month changes and a finished fetch go back through ShowMonth, which reads the ledger again. A
 * ledger that cannot be read empties MissingDates, which disables the fetch.
 */
#include "ui/forms/SessionsForm.h"

#include <cctype>
#include <filesystem>
#include <map>

#include "base/Paths.h"
#include "calendar/TradingCalendar.h"

namespace ledrovo {
namespace {
using C = SessionsCtl;
// Six rows of seven. A 31-day month whose first is a Sunday has a lead of 6, so its last day lands
// in cell 6 + 30 = 36, still under 42.
constexpr int kCells = 42;  // six weeks: every month fits

Date FirstOfMonth(Date d) {
    return MakeDate(Year(d), Month(d), 1);
}

Date NextMonth(Date first) {
    // December rolls over to January 1 of the next year; any other month only advances the month
    // number.
    return Month(first) == 12 ? MakeDate(Year(first) + 1, 1, 1) : MakeDate(Year(first), Month(first) + 1, 1);
}

// Maps the ledger's outcome one to one onto a window state; a completed date shows as fetched.
SessionState StateOf(DateOutcome outcome) {
    switch (outcome) {
        case DateOutcome::Completed:
            return SessionState::Fetched;
        case DateOutcome::Failed:
            return SessionState::Failed;
        case DateOutcome::NotPublished:
            return SessionState::NotPublished;
        case DateOutcome::Holiday:
            return SessionState::Holiday;
        case DateOutcome::Weekend:
            return SessionState::Weekend;
    }
    // Reached only by a value outside the listed outcomes. Such a day shows as failed and so
    // counts as missing.
    return SessionState::Failed;
}

// A sentence of its own: the first letter in capitals.
std::string Sentence(std::string text) {
    // The cast to unsigned char keeps a negative char out of toupper, whose argument must fit an
    // unsigned char or be EOF.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string FileNameOf(const std::string& address) {
    // Splits at the last forward slash or backslash, so "a/b\c.zip" gives "c.zip"; a name with
    // neither is returned whole.
    const auto slash = address.find_last_of("/\\");
    return slash == std::string::npos ? address : address.substr(slash + 1);
}
}  // namespace

SessionsForm::SessionsForm(const SettingsStore& settings, Where where, FetchDates fetch, const ViewFactory& makeView)
    : m_settings(settings), m_where(std::move(where)), m_fetch(std::move(fetch)), m_view(makeView(*this)) {}

// Today's month is shown with today picked, after the title and the two check boxes are set from
// the settings.
void SessionsForm::Load() {
    m_view->SetTitle("Sessions - " + std::string(Profile(m_where.exchange).token));
    m_view->SetChecked(C::chkAdjustHistory, m_settings.AdjustHistory());
    m_view->SetChecked(C::chkFollowRenames, m_settings.FollowRenames());
    ShowMonth(m_where.today());
}

int SessionsForm::CellOf(Date d) const {
    // A day of another month has no cell. Otherwise, with a lead of 3, day 10 is cell 3 + 10 - 1 =
    // 12.
    if (FirstOfMonth(d) != m_first) return -1;
    return m_lead + Day(d) - 1;
}

void SessionsForm::ShowMonth(Date day) {
    m_first = FirstOfMonth(day);
    m_picked = day;
    // Monday is the first column (WeekdayNumber counts Sunday as 1).
    m_lead = (WeekdayNumber(m_first) + 5) % 7;
    ReadMonth();
    std::vector<std::string> cells(kCells);
    // Every day in m_days is of m_first's month, so CellOf stays in range; cells with no day keep
    // an empty caption.
    for (const auto& d : m_days) cells.at(static_cast<size_t>(CellOf(d.date))) = std::to_string(Day(d.date));
    m_view->SetItems(C::grdDays, cells);
    for (const auto& d : m_days) m_view->SetItemColour(C::grdDays, CellOf(d.date), SessionColour(d.state));
    // m_picked was set to day above, so the highlighted cell is in the month shown.
    m_view->SetListIndex(C::grdDays, CellOf(m_picked));
    m_view->SetText(C::lblMonth, MonthName(Month(m_first)) + " " + std::to_string(Year(m_first)));
    // The count goes into the caption, and a count of zero also disables the button.
    const size_t missing = MissingDates().size();
    m_view->SetText(C::cmdFetchMissing,
                    missing ? "&Fetch missing (" + std::to_string(missing) + ")" : "&Fetch missing");
    m_view->SetEnabled(C::cmdFetchMissing, missing > 0);
    ShowDetails();
}

void SessionsForm::ReadMonth() {
    const Date next = NextMonth(m_first);
    std::map<Date, DateRecord> recorded;
    // Cleared first, so a read error from a month shown earlier does not carry over.
    m_ledgerFault.reset();
    // No ledger yet is nothing recorded yet: the window makes none.
    std::error_code ec;
    // The error_code overload does not throw: a failed check counts as no ledger and reports no
    // fault.
    if (std::filesystem::exists(PathOf(m_where.ledgerPath), ec)) {
        auto ledger = Ledger::Open(m_where.ledgerPath);
        // Asks for the month's first day through the day before next, its last day. A failed open
        // becomes a failed result, so both errors end in m_ledgerFault.
        auto dates = ledger ? (*ledger)->Dates(m_where.exchange, m_first, next - std::chrono::days{1})
                            : Result<std::vector<DateRecord>>(Fail(ledger.error()));
        // A second row for the same date replaces the first in the map.
        if (dates)
            for (auto& r : *dates) recorded[r.date] = std::move(r);
        else
            m_ledgerFault = dates.error();
    }
    const Date today = m_where.today();
    // The kept holiday lists only: looking at a month asks the exchange nothing.
    TradingCalendar calendar(m_where.dataFolder, m_where.exchange, today);
    m_days.clear();
    // Exactly one SessionDay per date in order, so m_days[Day(d) - 1] is day d; ShowDetails and
    // DayClicked rely on this.
    for (Date d = m_first; d < next; d += std::chrono::days{1}) {
        SessionDay day{d};
        if (const auto it = recorded.find(d); it != recorded.end()) {
            day.state = StateOf(it->second.outcome);
            day.reason = it->second.reason;
            day.files = it->second.files;
            day.recorded = it->second.recorded;
        } else {
            // A date the ledger has no row for takes the calendar's kind and its why as the
            // reason.
            const DayStatus status = calendar.Classify(d);
            day.reason = status.why;
            switch (status.kind) {
                case DayKind::Weekend:
                    day.state = SessionState::Weekend;
                    break;
                case DayKind::Holiday:
                    day.state = SessionState::Holiday;
                    break;
                case DayKind::SpecialSession:
                    // Today itself is not Later; weekends and holidays keep their own state even
                    // after today.
                    day.state = d > today ? SessionState::Later : SessionState::SpecialSession;
                    break;
                case DayKind::Session:
                    day.state = d > today ? SessionState::Later : SessionState::NotAsked;
                    break;
            }
        }
        m_days.push_back(std::move(day));
    }
}

std::vector<Date> SessionsForm::MissingDates() const {
    std::vector<Date> dates;
    if (m_ledgerFault) return dates;  // what is missing cannot be told
    // Fetched, Holiday, Weekend and Later days are left out, so no date after today is ever
    // fetched.
    for (const auto& d : m_days)
        if (d.state == SessionState::Failed || d.state == SessionState::NotPublished ||
            d.state == SessionState::NotAsked || d.state == SessionState::SpecialSession)
            dates.push_back(d.date);
    return dates;
}

void SessionsForm::ShowDetails() {
    std::string text;
    // "\r" separates the lines of the details label; a ledger fault is shown first.
    if (m_ledgerFault) text += "The ledger cannot be read: " + *m_ledgerFault + "\r";
    const int index = Day(m_picked) - 1;
    // The CellOf check keeps the details to a picked day of the month shown, and the size check
    // keeps the index inside m_days.
    if (CellOf(m_picked) >= 0 && index < static_cast<int>(m_days.size())) {
        const SessionDay& day = m_days[static_cast<size_t>(index)];
        text += WeekdayName(day.date) + " " + FormatDate(day.date, "dd-mm-yyyy") + ": " +
                std::string(SessionStateText(day.state));
        if (!day.reason.empty()) text += "\r" + Sentence(day.reason);
        for (const auto& f : day.files) {
            text += "\r" + FileNameOf(f.address) + ": " + std::to_string(f.rows) + " rows";
            if (!f.source.empty()) text += " from " + f.source;
        }
        if (!day.recorded.empty()) text += "\rRecorded " + day.recorded;
    }
    m_view->SetText(C::lblDay, text);
}

void SessionsForm::PreviousMonthClicked() {
    // The day before the first lies in the previous month. If that month is today's, today is
    // picked; otherwise its first is picked.
    const Date first = FirstOfMonth(m_first - std::chrono::days{1});
    const Date today = m_where.today();
    ShowMonth(FirstOfMonth(today) == first ? today : first);
}

void SessionsForm::NextMonthClicked() {
    const Date first = NextMonth(m_first);
    const Date today = m_where.today();
    ShowMonth(FirstOfMonth(today) == first ? today : first);
}

void SessionsForm::DayClicked() {
    const int cell = m_view->ListIndex(C::grdDays);
    // Turns a cell back into a day number: with a lead of 2, cell 2 is day 1. Cells before the
    // lead or past the last day give no day.
    const int day = cell - m_lead + 1;
    if (day < 1 || day > static_cast<int>(m_days.size())) {
        m_view->SetListIndex(C::grdDays, CellOf(m_picked));  // a cell of no day picks nothing
        return;
    }
    m_picked = m_days[static_cast<size_t>(day - 1)].date;
    ShowDetails();
}

void SessionsForm::FetchMissingClicked() {
    const std::vector<Date> dates = MissingDates();
    if (dates.empty() || !m_fetch) return;
    // Only this month's missing dates are passed, and the fetch's progress windows come from this
    // window's view.
    m_fetch(dates, [this](ProgressForm& f) { return m_view->NewProgressView(f); });
    // What the run recorded.
    ShowMonth(m_picked);
}

void SessionsForm::AdjustHistoryToggled() {
    // The box's new state is written straight to the settings; the grid is not redrawn.
    m_settings.SetAdjustHistory(m_view->Checked(C::chkAdjustHistory));
}

void SessionsForm::FollowRenamesToggled() {
    // The box's new state is written straight to the settings, the same way as the adjust-history
    // switch.
    m_settings.SetFollowRenames(m_view->Checked(C::chkFollowRenames));
}

}  // namespace ledrovo
