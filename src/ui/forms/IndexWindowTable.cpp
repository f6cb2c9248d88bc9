#include "ui/forms/IndexWindowTable.h"

namespace ledrovo {

const WindowTable& IndexWindowTable() {
    static const WindowTable table = [] {
        WindowTable w;
        w.name = "frmIndex";
        w.caption = "Indices Configuration";
        w.width = 4620;
        w.height = 3630;
        w.font = {"Tahoma", 8.25, false};
        w.taskbar = false;
        const FontInfo bold{"Tahoma", 8.25, true};
        using K = ControlKind;
        w.controls = {
            {.name = "Frame1", .kind = K::Frame, .place = {60, 45, 4500, 2970}},
            {.name = "lblIndex",
             .kind = K::Label,
             .parent = IndexCtl::Frame1,
             .caption = "NSE Index",
             .place = {120, 120, 2055, 255},
             .font = bold},
            {.name = "lblAlias",
             .kind = K::Label,
             .parent = IndexCtl::Frame1,
             .caption = "Alias / New Name",
             .place = {2325, 120, 2055, 255},
             .font = bold},
            {.name = "lstIndex", .kind = K::CheckList, .parent = IndexCtl::Frame1, .place = {120, 405, 2055, 2130}},
            {.name = "lstAlias", .kind = K::CheckList, .parent = IndexCtl::Frame1, .place = {2325, 405, 2055, 2130}},
            {.name = "chkAll",
             .kind = K::CheckBox,
             .parent = IndexCtl::Frame1,
             .caption = "Select All",
             .place = {120, 2610, 1695, 255}},
            {.name = "cmdSave", .kind = K::Button, .caption = "&Save", .place = {1110, 3105, 1155, 405}},
            {.name = "cmdCancel", .kind = K::Button, .caption = "&Cancel", .place = {2355, 3105, 1155, 405}},
        };
        return w;
    }();
    return table;
}

}  // namespace ledrovo
