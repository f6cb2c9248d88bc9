/*
 * Builds the indices dialog's description as data once and hands back the same table on every
 * call. Each row's position matches its IndexCtl value, which is how a form names a control, so a
 * row added here needs its enumerator at the same place.
 */
#include "ui/forms/IndexWindowTable.h"

namespace ledrovo {

const WindowTable& IndexWindowTable() {
    // The lambda runs only on the first call, through the language's thread-safe initialisation of
    // function statics.
    static const WindowTable table = [] {
        WindowTable w;
        w.name = "frmIndex";
        w.caption = "Indices Configuration";
        // Wide enough for the longest names of the exchange's files beside their check boxes; the
        // user may make it larger, and the lists grow with it (the names' list twice as fast).
        w.width = 7980;
        w.height = 5850;
        w.font = {"Tahoma", 8.25, false};
        w.taskbar = false;
        // The anchors below decide how each control follows a resize. The bottom row keeps its
        // distance from the bottom edge, and both buttons move by half the width growth so they
        // stay centred: widened by 400, each shifts 200 to the right.
        w.resizable = true;
        const FontInfo bold{"Tahoma", 8.25, true};
        // Example: widening the window by 300 gives the names' list 201 of it and the alias list
        // the other 99, because the alias list's left edge moves by 67 and its right edge by 100.
        constexpr int kSplit = 67;  // the share of the growth the names' list takes
        using K = ControlKind;
        // The parent and buddy fields name other rows by their IndexCtl value; Frame1 is the
        // parent of every control except the two buttons.
        w.controls = {
            {.name = "Frame1", .kind = K::Frame, .place = {60, 45, 7860, 5220}, .anchors = {0, 0, 100, 100}},
            {.name = "lblFilter",
             .kind = K::Label,
             .parent = IndexCtl::Frame1,
             .caption = "&Find:",
             .place = {120, 150, 600, 255},
             .buddy = IndexCtl::txtFilter},
            {.name = "txtFilter",
             .kind = K::TextBox,
             .parent = IndexCtl::Frame1,
             .toolTip = "Lists the indices whose names contain this text",
             .place = {720, 105, 7020, 330},
             .anchors = {0, 0, 100, 0}},
            {.name = "lblIndex",
             .kind = K::Label,
             .parent = IndexCtl::Frame1,
             .caption = "NSE Index",
             .place = {120, 555, 5100, 255},
             .font = bold,
             .anchors = {0, 0, kSplit, 0}},
            {.name = "lblAlias",
             .kind = K::Label,
             .parent = IndexCtl::Frame1,
             .caption = "Alias / New Name",
             .place = {5340, 555, 2400, 255},
             .font = bold,
             .anchors = {kSplit, 0, 100, 0}},
            {.name = "lstIndex",
             .kind = K::CheckList,
             .parent = IndexCtl::Frame1,
             .place = {120, 840, 5100, 3885},
             .anchors = {0, 0, kSplit, 100}},
            {.name = "lstAlias",
             .kind = K::CheckList,
             .parent = IndexCtl::Frame1,
             .place = {5340, 840, 2400, 3885},
             .anchors = {kSplit, 0, 100, 100}},
            {.name = "chkAll",
             .kind = K::CheckBox,
             .parent = IndexCtl::Frame1,
             .caption = "Select All",
             .place = {120, 4845, 1695, 255},
             .anchors = {0, 100, 0, 100}},
            {.name = "lblCount",
             .kind = K::Label,
             .parent = IndexCtl::Frame1,
             .caption = "0 of 0 ticked",
             .place = {5340, 4845, 2400, 255},
             .anchors = {kSplit, 100, 100, 100}},
            {.name = "cmdSave",
             .kind = K::Button,
             .caption = "&Save",
             .place = {2760, 5355, 1155, 405},
             .anchors = {50, 100, 50, 100}},
            {.name = "cmdCancel",
             .kind = K::Button,
             .caption = "&Cancel",
             .place = {4065, 5355, 1155, 405},
             .anchors = {50, 100, 50, 100}},
        };
        return w;
    }();
    return table;
}

}  // namespace ledrovo
