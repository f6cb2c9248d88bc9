/*
 * Describes the main window once as a table: window size, font and teal fill, then every control
 * by name, kind, parent, caption, list entries, tool tip, place in twips, font, style, background
 * colour and label buddy. Each entry names only the fields it sets, using designated initializers.
 * Every field it leaves out keeps its default.
 */
#include "ui/main/MainWindowTable.h"

namespace ledrovo {

const WindowTable& MainWindowTable() {
    // The lambda builds the table on the first call, and the function-local static keeps it. Each
    // later call returns a reference to that one table.
    static const WindowTable table = [] {
        const Rgb teal{0, 128, 128}, lightTeal{0, 192, 192};
        const FontInfo arialBold{"Arial", 9.75, true}, tahoma9{"Tahoma", 9, false};
        WindowTable w;
        w.name = "frmLedrovo";
        // Twips: the window comes to Tw(5730) = (5730 + 7) / 15 = 382 by Tw(2190) = (2190 + 7) /
        // 15 = 146 pixels.
        w.width = 5730;
        w.height = 2190;
        w.font = {"Tahoma", 8.25, false};
        w.filled = true;
        w.background = teal;
        w.centred = true;
        using K = ControlKind;
        // Designated initializers must follow the fields' declared order, so an entry that lists
        // its fields out of order does not compile. Controls that set no .parent sit on the
        // window; the bottom buttons at top 1665 lie below Frame1, which ends at 315 + 1275 =
        // 1590. The .buddy fields tie lblFrom and lblTo to the date pickers, which their & keys
        // lead to. The row order of cboDownloadOption and cboFilter is what DownloadOption and
        // FilterSelected index by. The three kHidden boxes start invisible in cboFilter's left
        // column.
        w.controls = {
            {.name = "lblDatabase",
             .kind = K::Label,
             .caption = "Database:",
             .place = {75, 30, 945, 240},
             .font = arialBold,
             .style = kWhiteText | kTransparent},
            {.name = "lblDatabaseName",
             .kind = K::Label,
             .caption = "AmiBroker Database Name will be shown here ... ",
             .place = {1125, 60, 3900, 195},
             .style = kWhiteText | kTransparent | kAutoSize},
            {.name = "cmdAmiError", .kind = K::Button, .caption = "F&older", .place = {5070, 15, 630, 300}},
            {.name = "Frame1",
             .kind = K::Frame,
             .place = {45, 315, 5625, 1275},
             .style = kFilled,
             .background = lightTeal},
            {.name = "cboSource",
             .kind = K::DropDown,
             .parent = MainCtl::Frame1,
             .items = {"NSE", "BSE", "F&O", "MCX", "NCDEX"},
             .place = {75, 180, 1170, 330},
             .font = tahoma9},
            {.name = "cboDownloadOption",
             .kind = K::DropDown,
             .parent = MainCtl::Frame1,
             .items = {"Download EOD+Indices Data", "Download Indices Data Only", "Download EOD Data Only"},
             .place = {1275, 180, 4275, 330},
             .font = tahoma9},
            {.name = "lblFrom",
             .kind = K::Label,
             .parent = MainCtl::Frame1,
             .caption = "&From:",
             .place = {1290, 570, 615, 240},
             .font = arialBold,
             .style = kTransparent,
             .buddy = MainCtl::txtFrom},
            {.name = "txtFrom", .kind = K::DatePicker, .parent = MainCtl::Frame1, .place = {1860, 555, 1200, 330}},
            {.name = "lblTo",
             .kind = K::Label,
             .parent = MainCtl::Frame1,
             .caption = "&To:",
             .place = {3105, 585, 300, 240},
             .font = arialBold,
             .style = kTransparent | kAutoSize,
             .buddy = MainCtl::txtTo},
            {.name = "txtTo", .kind = K::DatePicker, .parent = MainCtl::Frame1, .place = {3435, 555, 1200, 330}},
            {.name = "cboFilter",
             .kind = K::MultiList,
             .parent = MainCtl::Frame1,
             .items = {"All", "EQ", "BE"},
             .place = {75, 555, 645, 645}},
            {.name = "chkScriptName",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Swap BSE Code",
             .toolTip = "Swap Ticker name as FULL NAME or Symbol Code for BSE",
             .place = {75, 555, 690, 660},
             .style = kHidden},
            {.name = "chkContract",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Download Contract Lot",
             .toolTip = "This is used to calculate VOLUME for FnO",
             .place = {75, 540, 1230, 375},
             .style = kHidden},
            {.name = "chkOptionData",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Option Data",
             .toolTip = "Download Option Data",
             .place = {60, 870, 1170, 375},
             .style = kHidden},
            {.name = "chkCreateMetastock",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "&Metastock importable file",
             .toolTip = "For importing in Metastock... Start Metastock Downloader -> Tools (Menu) -> Convert",
             .place = {1215, 930, 2130, 255}},
            {.name = "chkAllowWeekday",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Allow &Weekday",
             .toolTip = "Allow sat/sun day EOD download i.e. Diwali on sunday",
             .place = {3285, 930, 1395, 255}},
            {.name = "cmdDownload",
             .kind = K::Button,
             .parent = MainCtl::Frame1,
             .caption = "&Download",
             .place = {4680, 570, 900, 630}},
            {.name = "cmdExportToAmi",
             .kind = K::Button,
             .caption = "&Export To AmiBroker",
             .toolTip = "You should download EOD files first.",
             .place = {60, 1665, 1665, 465}},
            {.name = "cmdIndex", .kind = K::Button, .caption = "&Indices - Selected", .place = {1785, 1665, 1200, 465}},
            {.name = "cmdExit", .kind = K::Button, .caption = "E&xit", .place = {4905, 1665, 795, 465}},
        };
        return w;
    }();
    return table;
}

}  // namespace ledrovo
