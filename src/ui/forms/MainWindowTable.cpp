/*
 * Builds the main window's table on the first call and returns that same table on every later
 * call. Its rows follow the order of the MainCtl enumerators, because the parent and buddy fields
 * name rows by those enumerators, and PlainFormView makes one control per row and reaches it by
 * row number. A row added, dropped or moved here needs the same change in MainCtl.
 */
#include "ui/forms/MainWindowTable.h"

namespace ledrovo {

const WindowTable& MainWindowTable() {
    // The function-local static is set up from the lambda once, under C++'s thread-safe
    // initialisation of statics, and is not rebuilt on later calls.
    static const WindowTable table = [] {
        // Colours and fonts that several rows share are named once here.
        const Rgb teal{0, 128, 128}, lightTeal{0, 192, 192};
        const FontInfo arialBold{"Arial", 9.75, true}, tahoma9{"Tahoma", 9, false};
        WindowTable w;
        w.name = "frmLedrovo";
        // Laid out for the captions as Tahoma, and the fonts that stand in for it, draw them at 100% and
        // 150%: no caption is cut and no two controls that show together overlap.
        w.width = 6435;
        w.height = 2250;
        w.font = {"Tahoma", 8.25, false};
        w.filled = true;
        // Frame1 fills itself with lightTeal over this teal, so the frame's controls stand out
        // from the window's row of buttons.
        w.background = teal;
        w.centred = true;
        using K = ControlKind;
        // Designated initialisers must name ControlRow's fields in their declared order, or the
        // code does not compile. Read as left, top, width, height, the places fit the window:
        // cmdExit ends at 5580 + 795 = 6375, inside the width of 6435. The chkScriptName,
        // chkContract and chkOptionData rows start hidden and lie over part of cboFilter's place
        // at 75 across, so no two of them can show at once without overlapping. In the plain view
        // each DropDown starts on its first item, so cboSource reads NSE and cboDownloadOption
        // reads Download EOD+Indices Data until the form changes them. The & in a caption marks
        // the letter that follows it, and lblFrom and lblTo name their date pickers as buddy.
        w.controls = {
            {.name = "lblDatabase",
             .kind = K::Label,
             .caption = "Database:",
             .place = {75, 30, 1050, 240},
             .font = arialBold,
             .style = kWhiteText | kTransparent},
            {.name = "lblDatabaseName",
             .kind = K::Label,
             .caption = "AmiBroker Database Name will be shown here ... ",
             .place = {1170, 60, 4560, 195},
             .style = kWhiteText | kTransparent | kAutoSize},
            {.name = "cmdAmiError", .kind = K::Button, .caption = "F&older", .place = {5775, 15, 630, 300}},
            {.name = "Frame1",
             .kind = K::Frame,
             .place = {45, 315, 6330, 1275},
             .style = kFilled,
             .background = lightTeal},
            {.name = "cboSource",
             .kind = K::DropDown,
             .parent = MainCtl::Frame1,
             .items = {"NSE", "BSE", "F&O", "MCX", "NCDEX"},
             .place = {75, 180, 1290, 330},
             .font = tahoma9},
            {.name = "cboDownloadOption",
             .kind = K::DropDown,
             .parent = MainCtl::Frame1,
             .items = {"Download EOD+Indices Data", "Download Indices Data Only", "Download EOD Data Only"},
             .place = {1410, 180, 4845, 330},
             .font = tahoma9},
            {.name = "lblFrom",
             .kind = K::Label,
             .parent = MainCtl::Frame1,
             .caption = "&From:",
             .place = {1410, 570, 630, 240},
             .font = arialBold,
             .style = kTransparent,
             .buddy = MainCtl::txtFrom},
            {.name = "txtFrom",
             .kind = K::DatePicker,
             .parent = MainCtl::Frame1,
             .place = {2070, 555, 1200, 330},
             .format = "dd-mm-yyyy"},
            {.name = "lblTo",
             .kind = K::Label,
             .parent = MainCtl::Frame1,
             .caption = "&To:",
             .place = {3315, 585, 330, 240},
             .font = arialBold,
             .style = kTransparent | kAutoSize,
             .buddy = MainCtl::txtTo},
            {.name = "txtTo",
             .kind = K::DatePicker,
             .parent = MainCtl::Frame1,
             .place = {3675, 555, 1200, 330},
             .format = "dd-mm-yyyy"},
            {.name = "cboFilter",
             .kind = K::MultiList,
             .parent = MainCtl::Frame1,
             .items = {"All", "EQ", "BE"},
             .place = {75, 555, 645, 690}},
            {.name = "chkScriptName",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Swap BSE Code",
             .toolTip = "Swap Ticker name as FULL NAME or Symbol Code for BSE",
             .place = {75, 555, 1290, 660},
             .style = kHidden | kWrap},
            {.name = "chkContract",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Download Contract Lot",
             .toolTip = "This is used to calculate VOLUME for FnO",
             .place = {75, 540, 1290, 420},
             .style = kHidden | kWrap},
            {.name = "chkOptionData",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Option Data",
             .toolTip = "Download Option Data",
             .place = {75, 990, 1290, 255},
             .style = kHidden | kWrap},
            {.name = "chkCreateMetastock",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "&Metastock importable file",
             .toolTip = "For importing in Metastock... Start Metastock Downloader -> Tools (Menu) -> Convert",
             .place = {1410, 930, 2400, 255}},
            {.name = "chkAllowWeekday",
             .kind = K::CheckBox,
             .parent = MainCtl::Frame1,
             .caption = "Allow &Weekday",
             .toolTip = "Allow sat/sun day EOD download i.e. Diwali on sunday",
             .place = {3855, 930, 1440, 255}},
            {.name = "cmdDownload",
             .kind = K::Button,
             .parent = MainCtl::Frame1,
             .caption = "&Download",
             .place = {5355, 570, 900, 630}},
            {.name = "cmdExportToAmi",
             .kind = K::Button,
             .caption = "&Export To AmiBroker",
             .toolTip = "You should download EOD files first.",
             .place = {60, 1665, 1785, 525}},
            {.name = "cmdIndex", .kind = K::Button, .caption = "&Indices - Selected", .place = {1905, 1665, 1200, 525}},
            {.name = "cmdSessions",
             .kind = K::Button,
             .caption = "&Sessions",
             .toolTip = "What the ledger knows of each day: fetched, failed, not asked; fetch what is missing",
             .place = {3165, 1665, 1200, 525}},
            {.name = "cmdExit", .kind = K::Button, .caption = "E&xit", .place = {5580, 1665, 795, 525}},
        };
        // The finished table is returned into the static.
        return w;
    }();
    // The reference stays valid for the whole program, which views such as PlainFormView rely on
    // because they keep the table by reference.
    return table;
}

}  // namespace ledrovo
