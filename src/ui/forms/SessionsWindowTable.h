#pragma once
// The sessions window's controls as data, and what its colours mean.
#include <string_view>

#include "ui/forms/ControlTable.h"

namespace ledrovo {

struct SessionsCtl {
    enum : int {
        cmdPrevMonth,
        lblMonth,
        cmdNextMonth,
        lblMon,
        lblTue,
        lblWed,
        lblThu,
        lblFri,
        lblSat,
        lblSun,
        grdDays,
        lgdFetched,
        lgdFailed,
        lgdNotPublished,
        lgdHoliday,
        lgdWeekend,
        lgdSpecialSession,
        lgdNotAsked,
        lgdLater,
        lblDay,
        chkAdjustHistory,
        chkFollowRenames,
        cmdFetchMissing,
        cmdClose,
        kCount
    };
};

// What a day is, by the ledger, or by the exchange's calendar for a day the ledger has no row of.
enum class SessionState {
    Fetched,         // completed: its files are in the data folder
    Failed,          // asked for and not had (the ledger says why)
    NotPublished,    // the exchange had not published it by the run's deadline
    Holiday,         // a listed trading holiday
    Weekend,         // a Saturday or Sunday without a session
    SpecialSession,  // a session on a weekend or holiday, not asked for
    NotAsked,        // a session no run has asked for
    Later,           // after today
};
inline constexpr int kSessionStates = 8;

// The state's words ("not published") and the colour its days and its legend are painted in.
std::string_view SessionStateText(SessionState state);
Rgb SessionColour(SessionState state);

const WindowTable& SessionsWindowTable();

}  // namespace ledrovo
