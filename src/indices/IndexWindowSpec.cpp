/*
 * Describes the Indices Configuration window as data: its size, its font and eight controls, each
 * with kind, parent, caption and placement. The measures are those frmIndex's constructor places
 * its widgets at, and the controls given -1 as parent are the ones frmIndex puts on the dialog
 * itself rather than in Frame1.
 */
#include "indices/IndexWindowSpec.h"

namespace ledrovo {

const WindowSpec& IndexWindowSpec() {
    // Built once, on the first call; every later call returns the same object.
    static const WindowSpec spec = [] {
        WindowSpec w;
        w.name = "frmIndex";
        w.caption = "Indices Configuration";
        w.width = 4620;
        w.height = 3630;
        w.font = {"Tahoma", 8.25, false};
        w.taskbar = false;
        const FontSpec bold{"Tahoma", 8.25, true};
        using K = ControlKind;
        w.controls = {
            {"Frame1", K::Frame, -1, "", {}, {}, {60, 45, 4500, 2970}},
            {"lblIndex", K::Label, IndexCtl::Frame1, "NSE Index", {}, {}, {120, 120, 2055, 255}, bold},
            {"lblAlias", K::Label, IndexCtl::Frame1, "Alias / New Name", {}, {}, {2325, 120, 2055, 255}, bold},
            {"lstIndex", K::CheckList, IndexCtl::Frame1, "", {}, {}, {120, 405, 2055, 2130}},
            {"lstAlias", K::CheckList, IndexCtl::Frame1, "", {}, {}, {2325, 405, 2055, 2130}},
            {"chkAll", K::CheckBox, IndexCtl::Frame1, "Select All", {}, {}, {120, 2610, 1695, 255}},
            {"cmdSave", K::Button, -1, "&Save", {}, {}, {1110, 3105, 1155, 405}},
            {"cmdCancel", K::Button, -1, "&Cancel", {}, {}, {2355, 3105, 1155, 405}},
        };
        return w;
    }();
    return spec;
}

}  // namespace ledrovo
