/*
 * Gives each SessionState its words for the details label and its colour for the grid and the
 * legend, and builds the Sessions window's layout once. Controls are pushed in the same order as
 * SessionsCtl's values: the month buttons and label, seven weekday headers, the day grid, eight
 * legend keys, the details label, two check boxes and two buttons. The legend keys take their
 * backgrounds from SessionColour, so a day and its key are painted alike.
 */
#include "ui/forms/SessionsWindowTable.h"

namespace ledrovo {

std::string_view SessionStateText(SessionState state) {
    switch (state) {
        case SessionState::Fetched:
            return "fetched";
        case SessionState::Failed:
            return "failed";
        case SessionState::NotPublished:
            return "not published";
        case SessionState::Holiday:
            return "holiday";
        case SessionState::Weekend:
            return "weekend";
        case SessionState::SpecialSession:
            return "special session";
        case SessionState::NotAsked:
            return "not asked";
        case SessionState::Later:
            return "after today";
    }
    // Reached only by a value outside the enum, which gets empty words.
    return {};
}

Rgb SessionColour(SessionState state) {
    switch (state) {
        case SessionState::Fetched:
            return {120, 200, 120};
        case SessionState::Failed:
            return {235, 105, 95};
        case SessionState::NotPublished:
            return {245, 170, 70};
        case SessionState::Holiday:
            return {175, 165, 235};
        case SessionState::Weekend:
            return {205, 205, 205};
        case SessionState::SpecialSession:
            return {110, 200, 225};
        case SessionState::NotAsked:
            return {250, 235, 130};
        case SessionState::Later:
            return {255, 255, 255};
    }
    // Reached only by a value outside the enum, which gets a default-built Rgb.
    return {};
}

const WindowTable& SessionsWindowTable() {
    static const WindowTable table = [] {
        WindowTable w;
        w.name = "frmSessions";
        w.caption = "Sessions";
        w.width = 6300;
        w.height = 6690;
        w.font = {"Tahoma", 8.25, false};
        w.taskbar = false;
        using K = ControlKind;
        // The grid is 7 × 860 = 6020 wide from 140, so it ends at 6160, the same right edge as the
        // Next button (4960 + 1200).
        constexpr int kLeft = 140, kColumn = 860;  // seven columns of days
        w.controls = {
            {.name = "cmdPrevMonth", .kind = K::Button, .caption = "< &Previous", .place = {kLeft, 120, 1200, 375}},
            {.name = "lblMonth",
             .kind = K::Label,
             .place = {1400, 165, 3500, 285},
             .font = {"Tahoma", 9.75, true},
             .style = kCentred},
            {.name = "cmdNextMonth", .kind = K::Button, .caption = "&Next >", .place = {4960, 120, 1200, 375}},
        };
        const char* const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        // The headers line up with the grid's columns: Sunday's sits at 140 + 6 × 860 = 5300.
        // Their names (lblMon to lblSun) follow SessionsCtl's order.
        for (int i = 0; i < 7; ++i)
            w.controls.push_back({.name = std::string("lbl") + weekdays[i],
                                  .kind = K::Label,
                                  .caption = weekdays[i],
                                  .place = {kLeft + i * kColumn, 615, kColumn, 240},
                                  .style = kCentred});
        // The grid is pushed after the seven headers, matching grdDays' place in SessionsCtl.
        w.controls.push_back({.name = "grdDays",
                              .kind = K::DayGrid,
                              .toolTip = "A day's colour says what the ledger knows of it; click a day for more",
                              .place = {kLeft, 870, 7 * kColumn, 2880}});
        // Listed in SessionState's order, which is also the order of the lgd values in
        // SessionsCtl.
        const struct {
            const char* name;
            const char* caption;
            SessionState state;
        } legend[] = {
            {"lgdFetched", "Fetched", SessionState::Fetched},
            {"lgdFailed", "Failed", SessionState::Failed},
            {"lgdNotPublished", "Not published", SessionState::NotPublished},
            {"lgdHoliday", "Holiday", SessionState::Holiday},
            {"lgdWeekend", "Weekend", SessionState::Weekend},
            {"lgdSpecialSession", "Special session", SessionState::SpecialSession},
            {"lgdNotAsked", "Not asked", SessionState::NotAsked},
            {"lgdLater", "After today", SessionState::Later},
        };
        constexpr int kKeyWidth = 1460, kKeyGap = 60;
        // Two rows of four. For example, i = 5 (special session) is column 1, x = 140 + 1520 =
        // 1660, and row 1, y = 3870 + 345 = 4215.
        for (int i = 0; i < kSessionStates; ++i)
            w.controls.push_back(
                {.name = legend[i].name,
                 .kind = K::Label,
                 .caption = legend[i].caption,
                 .place = {kLeft + (i % 4) * (kKeyWidth + kKeyGap), 3870 + (i / 4) * 345, kKeyWidth, 285},
                 .style = kFilled | kCentred,
                 .background = SessionColour(legend[i].state)});
        // The details label wraps and spans the grid's width, and holds the lines that
        // SessionsForm::ShowDetails joins with "\r".
        w.controls.push_back(
            {.name = "lblDay", .kind = K::Label, .place = {kLeft, 4620, 7 * kColumn, 1035}, .style = kWrap});
        w.controls.push_back({.name = "chkAdjustHistory",
                              .kind = K::CheckBox,
                              .caption = "Adjust history for &splits and bonuses",
                              .toolTip = "NSE quotes before a split or bonus adjusted in the charting database "
                                         "when exported (setting AdjustHistory)",
                              .place = {kLeft, 5790, 3600, 285}});
        w.controls.push_back(
            {.name = "chkFollowRenames",
             .kind = K::CheckBox,
             .caption = "Follow &renames",
             .toolTip = "A renamed symbol keeps its history under its new name (setting FollowRenames)",
             .place = {kLeft, 6165, 3600, 285}});
        // SessionsForm rewrites this caption with the count of missing dates and disables the
        // button when there are none.
        w.controls.push_back({.name = "cmdFetchMissing",
                              .kind = K::Button,
                              .caption = "&Fetch missing",
                              .toolTip = "Downloads the failed and not asked sessions of this month, these days only",
                              .place = {3900, 5745, 2260, 375}});
        // The last control pushed, matching cmdClose just before kCount.
        w.controls.push_back(
            {.name = "cmdClose", .kind = K::Button, .caption = "&Close", .place = {4960, 6195, 1200, 375}});
        return w;
    }();
    return table;
}

}  // namespace ledrovo
