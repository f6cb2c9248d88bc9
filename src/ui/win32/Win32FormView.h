#pragma once
// The controls of a window table built as native Win32 controls on a top-level window, and the
// generic part of a view: what a form asks of a control by its row. Values set from here raise no
// event: the control messages used send no notification, and list-view check changes made here
// are not reported.
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ui/forms/ControlTable.h"
#include "ui/forms/FormView.h"

namespace ledrovo {

// A control's ID is its table row plus this, clear of IDOK and IDCANCEL, which dialog keys send.
inline constexpr int kFirstControlId = 1000;
constexpr int ControlId(int row) {
    return kFirstControlId + row;
}

// Twips (1/1440 inch) to pixels at dpi: 15 twips a pixel at 96 dpi.
inline int TwipsToPixels(int twips, UINT dpi) {
    return MulDiv(twips, static_cast<int>(dpi), 1440);
}

// The character height of a font of points at dpi, as CreateFontW takes it.
inline int FontHeight(double points, UINT dpi) {
    return -static_cast<int>(points * dpi / 72.0 + 0.5);
}

// Texts in the program put CR or CR LF between lines; Win32 controls want CR LF.
std::wstring DisplayText(const std::string& text);

// The hourglass over this program's windows (the export's), counted like the form asks for it.
void SetHourglassShown(bool on);

// Serves one message: dialog keys (Tab, access keys, Esc) for this program's windows, the rest
// dispatched. Every message loop of the windows goes through here.
void DispatchWindowMessage(MSG& msg);
// Serves the messages pending now; a WM_QUIT is put back for the outermost loop.
void ServePendingMessages();
// Serves messages until done() answers true; returns early, leaving WM_QUIT queued, on a quit.
void RunMessageLoop(const std::function<bool()>& done);

class Win32FormView : public virtual IFormView {
public:
    // Builds table's window, hidden, owned by owner (none: a window of the task bar), and its
    // controls, placed and lettered at the window's DPI.
    Win32FormView(const WindowTable& table, HWND owner);
    ~Win32FormView() override;
    Win32FormView(const Win32FormView&) = delete;
    Win32FormView& operator=(const Win32FormView&) = delete;

    std::string Title() const override;
    void SetTitle(const std::string& title) override;
    std::string Text(int c) const override;
    void SetText(int c, const std::string& text) override;
    bool Visible(int c) const override;
    void SetVisible(int c, bool visible) override;
    bool Enabled(int c) const override;
    void SetEnabled(int c, bool enabled) override;
    bool Checked(int c) const override;
    void SetChecked(int c, bool checked) override;
    int ListIndex(int c) const override;
    void SetListIndex(int c, int index) override;
    int ItemCount(int c) const override;
    std::string ItemText(int c, int item) const override;
    void SetItems(int c, const std::vector<std::string>& items) override;
    void AddItem(int c, const std::string& text) override;
    void SetItemText(int c, int item, const std::string& text) override;
    bool ItemSelected(int c, int item) const override;
    void SetItemSelected(int c, int item, bool selected) override;
    bool ItemChecked(int c, int item) const override;
    void SetItemChecked(int c, int item, bool checked) override;
    void SetItemColour(int c, int item, Rgb colour) override;
    Date DateValue(int c) const override;
    void SetDateValue(int c, Date d) override;
    void ScrollToEnd(int c) override;

    HWND Window() const { return m_window; }
    HWND Control(int c) const { return m_controls.at(static_cast<size_t>(c)); }
    HWND Owner() const { return m_owner; }
    HWND ToolTips() const { return m_tooltip; }
    UINT Dpi() const { return m_dpi; }
    const WindowTable& Table() const { return m_table; }
    // Pixels of a twips length at the window's DPI.
    int Px(int twips) const { return TwipsToPixels(twips, m_dpi); }
    // A day grid's cell: its colour and where it is drawn in the grid's client area.
    COLORREF CellColour(int c, int item) const;
    RECT CellRect(int c, int item) const;

protected:
    // The user's actions on a control: WM_COMMAND notification codes and WM_NOTIFY headers.
    virtual void OnCommand(int /*row*/, int /*code*/) {}
    virtual void OnNotify(int /*row*/, const NMHDR& /*header*/) {}
    // IDCANCEL from the Esc key, and the close box.
    virtual void OnCancel() {}
    virtual void OnClose() {}
    virtual void OnTimer(UINT_PTR /*id*/) {}
    // Messages of the view's own (WM_APP and above); true when handled.
    virtual bool OnAppMessage(UINT /*msg*/, WPARAM, LPARAM) { return false; }
    // A list view's check box changed by the user (not by the form).
    virtual void OnItemCheck(int /*row*/, int /*item*/) {}

    // The top left corner of the window's monitor, in pixels.
    POINT MonitorOrigin() const;
    // Moves the window so that its outer frame starts at left, top.
    void MoveTo(int left, int top);
    void CentreOnWorkArea();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK DayGridProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // The cells of a day grid and the one picked.
    struct DayCells {
        std::vector<std::wstring> texts;
        std::vector<COLORREF> colours;
        int current = -1;
    };
    void PaintDayGrid(HWND grid, HDC dc);
    // The user picks a cell: the grid's container hears of it as a selection change.
    void PickCell(HWND grid, int cell);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Create(const ControlRow& c, int row);
    // A control's design-time items and settings.
    void Fill(HWND h, const ControlRow& c, int row);
    // The window sized to its table at the window's DPI, fonts set, and the controls placed.
    void Layout();
    // The controls placed for the window's client size: moved by their anchors in a window the
    // user made larger than its table.
    void PlaceControls();
    void ApplyDpi(UINT dpi);
    void SizeToText(int c);
    HFONT Font(const FontInfo& f);
    const FontInfo& FontOf(int row) const;
    HBRUSH Brush(Rgb colour);
    // The brush a control's background is painted with: its container's colour, or none (the
    // system's) when the container is not filled.
    HBRUSH ContainerBrush(int row);
    HBRUSH FrameBrush(int row);
    int RowOf(HWND control) const;
    ControlKind Kind(int c) const { return m_table.controls.at(static_cast<size_t>(c)).kind; }
    void InsertListItem(int c, int at, const std::string& text);
    static void FitColumn(HWND list);  // the one column as wide as the list's inside

    const WindowTable& m_table;
    HWND m_owner;
    HWND m_window = nullptr;
    HWND m_tooltip = nullptr;
    UINT m_dpi = 96;
    std::vector<HWND> m_controls;
    std::vector<std::string> m_texts;                             // captions as the form set them
    std::map<std::tuple<std::string, int, bool>, HFONT> m_fonts;  // family, height, bold
    std::map<COLORREF, HBRUSH> m_brushes;
    int m_quietChecks = 0;               // list-view check changes made by the form: not the user's
    int m_quietCommands = 0;             // notifications of changes the form made (a text box's text)
    std::map<int, DayCells> m_dayCells;  // by row
};

}  // namespace ledrovo
