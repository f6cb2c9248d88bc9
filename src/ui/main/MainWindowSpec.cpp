/*
 * Builds the main window's layout as data, once: the window's size, font and teal fill, then each
 * control with its kind, parent, caption, list entries, tool tip, place, font, style flags, colour
 * and buddy. All positions are in twips. The entries are filled positionally, so each control's
 * values must stay in the order of the control fields.
 */
#include "ui/main/MainWindowSpec.h"

namespace ledrovo {

const WindowSpec& MainWindowSpec() {
    // The lambda runs on the first call only. The static keeps its result, and every later call
    // returns that same object.
    static const WindowSpec spec = [] {
        const Rgb teal{0, 128, 128}, lightTeal{0, 192, 192};
        const FontSpec arialBold{"Arial", 9.75, true}, tahoma9{"Tahoma", 9, false};
        WindowSpec w;
        w.name = "frmLedrovo";
        // At 15 twips a pixel, Tw(5730) = (5730 + 7) / 15 = 382 and Tw(2190) = 146, so the window
        // is 382 by 146 pixels.
        w.width = 5730;
        w.height = 2190;
        w.font = {"Tahoma", 8.25, false};
        w.filled = true;
        w.background = teal;
        w.centred = true;
        using K = ControlKind;
        // A parent of -1 puts the control on the window itself. That is how lblDatabase, the
        // Folder button and the bottom row at top 1665 lie outside Frame1, which ends at 315 +
        // 1275 = 1590. Children of Frame1 are placed from the frame's corner. chkScriptName and
        // chkContract start hidden and share cboFilter's left column at 75. In the window code the
        // cboSource index serves as the exchange number, so the entries keep exchange order.
        w.controls = {
            {"lblDatabase", K::Label, -1, "Database:", {}, {}, {75, 30, 945, 240}, arialBold,
             kWhiteText | kTransparent},
            {"lblDatabaseName", K::Label, -1, "AmiBroker Database Name will be shown here ... ", {}, {},
             {1125, 60, 3900, 195}, {}, kWhiteText | kTransparent | kAutoSize},
            {"cmdAmiError", K::Button, -1, "F&older", {}, {}, {5070, 15, 630, 300}},
            {"Frame1", K::Frame, -1, "", {}, {}, {45, 315, 5625, 1275}, {}, kFilled, lightTeal},
            {"cboSource", K::DropDown, MainCtl::Frame1, "", {"NSE", "BSE", "F&O", "MCX", "NCDEX"}, {}, {75, 180, 1170, 330},
             tahoma9},
            {"cboDownloadOption", K::DropDown, MainCtl::Frame1, "",
             {"Download EOD+Indices Data", "Download Indices Data Only", "Download EOD Data Only"}, {},
             {1275, 180, 4275, 330}, tahoma9},
            {"lblFrom", K::Label, MainCtl::Frame1, "&From:", {}, {}, {1290, 570, 615, 240}, arialBold, kTransparent, {},
             MainCtl::txtFrom},
            {"txtFrom", K::DatePicker, MainCtl::Frame1, "", {}, {}, {1860, 555, 1200, 330}},
            {"lblTo", K::Label, MainCtl::Frame1, "&To:", {}, {}, {3105, 585, 300, 240}, arialBold, kTransparent | kAutoSize,
             {}, MainCtl::txtTo},
            {"txtTo", K::DatePicker, MainCtl::Frame1, "", {}, {}, {3435, 555, 1200, 330}},
            {"cboFilter", K::MultiList, MainCtl::Frame1, "", {"All", "EQ", "BE"}, {}, {75, 555, 645, 645}},
            {"chkScriptName", K::CheckBox, MainCtl::Frame1, "Swap BSE Code", {},
             "Swap Ticker name as FULL NAME or Symbol Code for BSE", {75, 555, 690, 660}, {}, kHidden},
            {"chkContract", K::CheckBox, MainCtl::Frame1, "Download Contract Lot", {}, "This is used to calculate VOLUME for FnO",
             {75, 540, 1230, 375}, {}, kHidden},
            {"chkOptionData", K::CheckBox, MainCtl::Frame1, "Option Data", {}, "Download Option Data", {60, 870, 1170, 375}, {},
             kHidden},
            {"chkCreateMetastock", K::CheckBox, MainCtl::Frame1, "&Metastock importable file", {},
             "For importing in Metastock... Start Metastock Downloader -> Tools (Menu) -> Convert",
             {1215, 930, 2130, 255}},
            {"chkAllowWeekday", K::CheckBox, MainCtl::Frame1, "Allow &Weekday", {},
             "Allow sat/sun day EOD download i.e. Diwali on sunday", {3285, 930, 1395, 255}},
            {"cmdDownload", K::Button, MainCtl::Frame1, "&Download", {}, {}, {4680, 570, 900, 630}},
            {"cmdExportToAmi", K::Button, -1, "&Export To AmiBroker", {}, "You should download EOD files first.",
             {60, 1665, 1665, 465}},
            {"cmdIndex", K::Button, -1, "&Indices - Selected", {}, {}, {1785, 1665, 1200, 465}},
            {"cmdExit", K::Button, -1, "E&xit", {}, {}, {4905, 1665, 795, 465}},
        };
        return w;
    }();
    return spec;
}

}  // namespace ledrovo
