#pragma once
// A window and its controls as data, the way a dialog resource describes a dialog: every window
// toolkit builds its widgets from these tables, and the forms name controls by their row.
#include <string>
#include <vector>

namespace ledrovo {

enum class ControlKind {
    Label,
    Button,
    Frame,
    DropDown,   // drop-down list, one choice
    MultiList,  // list, simple multiple selection
    CheckList,  // list whose items carry check boxes
    CheckBox,
    DatePicker,
    LogBox,   // read-only multi-line text with a vertical scroll bar
    TextBox,  // one line of text the user types
    DayGrid,  // the days of a month, a cell each in seven columns, each painted in its colour
};

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// An empty family means the window's font.
struct FontInfo {
    std::string family;
    double points = 0;
    bool bold = false;
};

// Left, top, width, height in twips (1/1440 inch), relative to the parent.
struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Design settings beyond place and font.
enum ControlStyle : unsigned {
    kPlain = 0,
    kHidden = 1u << 0,  // not visible at design time
    kWhiteText = 1u << 1,
    kTransparent = 1u << 2,  // the parent's background shows through
    kAutoSize = 1u << 3,     // sized to its text
    kFilled = 1u << 4,       // painted in its own background colour
    kWrap = 1u << 5,         // a caption too long for one line wraps inside the box
    kCentred = 1u << 6,      // labels: the text centred in the box
};

// How a control follows a window the user resizes: each edge moves by that percentage of the
// window's growth beyond its design size (0: it keeps its place; 100: it keeps its distance to the
// window's right or bottom edge). Two lists side by side share the growth: the first's right edge
// and the second's left edge both move by, say, 60.
struct Anchors {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ControlRow {
    std::string name;  // the control's name; toolkits give it to the widget
    ControlKind kind = ControlKind::Label;
    int parent = -1;  // row of the frame it sits on; -1: the window
    std::string caption;
    std::vector<std::string> items;  // lists: the design-time entries
    std::string toolTip;
    TwipsRect place;
    FontInfo font;
    unsigned style = kPlain;
    Rgb background;      // with kFilled
    int buddy = -1;      // labels: the row whose focus the label's access key moves to
    std::string format;  // date pickers: the date pattern shown ("dd-mm-yyyy", as FormatDate takes it)
    Anchors anchors;     // windows the user may resize
};

struct WindowTable {
    std::string name;
    std::string caption;
    int width = 0, height = 0;  // twips, the client area
    FontInfo font;
    bool filled = false;  // painted in background, else the system's dialog colour
    Rgb background;
    bool centred = false;    // centred on the screen; else where the system puts new windows
    bool taskbar = true;     // shown in the task bar
    bool resizable = false;  // the user may make it larger than its design size (never smaller)
    std::vector<ControlRow> controls;

    // The row of the control called name; -1 when there is none.
    int Find(const std::string& controlName) const {
        for (int i = 0; i < static_cast<int>(controls.size()); ++i)
            if (controls[static_cast<size_t>(i)].name == controlName) return i;
        return -1;
    }
};

// How far each edge of a control moves, relative to its container, in a window grown by dx, dy
// (in any unit) beyond its design size.
struct EdgeShift {
    int left = 0, top = 0, right = 0, bottom = 0;
};
inline EdgeShift ShiftOf(const WindowTable& table, int row, int dx, int dy) {
    const Anchors& a = table.controls.at(static_cast<size_t>(row)).anchors;
    EdgeShift s{dx * a.left / 100, dy * a.top / 100, dx * a.right / 100, dy * a.bottom / 100};
    const int parent = table.controls.at(static_cast<size_t>(row)).parent;
    if (parent >= 0) {
        const Anchors& p = table.controls.at(static_cast<size_t>(parent)).anchors;
        const int left = dx * p.left / 100, top = dy * p.top / 100;
        s = {s.left - left, s.top - top, s.right - left, s.bottom - top};
    }
    return s;
}

}  // namespace ledrovo
