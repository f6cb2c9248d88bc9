#pragma once
// A view of plain fields, built from a window's table: the headless windows of an unattended run
// and the windows of the behaviour tests.
#include <vector>

#include "ui/forms/ControlTable.h"
#include "ui/forms/FormView.h"

namespace ledrovo {

class PlainFormView : public virtual IFormView {
public:
    explicit PlainFormView(const WindowTable& table);

    std::string Title() const override { return m_title; }
    void SetTitle(const std::string& title) override { m_title = title; }
    std::string Text(int c) const override { return At(c).text; }
    void SetText(int c, const std::string& text) override { At(c).text = text; }
    bool Visible(int c) const override { return At(c).visible; }
    void SetVisible(int c, bool visible) override { At(c).visible = visible; }
    bool Enabled(int c) const override { return At(c).enabled; }
    void SetEnabled(int c, bool enabled) override { At(c).enabled = enabled; }
    bool Checked(int c) const override { return At(c).checked; }
    void SetChecked(int c, bool checked) override { At(c).checked = checked; }
    int ListIndex(int c) const override { return At(c).index; }
    void SetListIndex(int c, int index) override;
    int ItemCount(int c) const override { return static_cast<int>(At(c).items.size()); }
    std::string ItemText(int c, int item) const override;
    void SetItems(int c, const std::vector<std::string>& items) override;
    // Adding an item leaves the current choice as it was.
    void AddItem(int c, const std::string& text) override { At(c).items.push_back({text}); }
    void SetItemText(int c, int item, const std::string& text) override;
    bool ItemSelected(int c, int item) const override;
    void SetItemSelected(int c, int item, bool selected) override;
    bool ItemChecked(int c, int item) const override;
    void SetItemChecked(int c, int item, bool checked) override;
    void SetItemColour(int c, int item, Rgb colour) override;
    // Not an override, so this is reached only through a PlainFormView, such as in the tests.
    Rgb ItemColour(int c, int item) const;
    Date DateValue(int c) const override { return At(c).date; }
    void SetDateValue(int c, Date d) override { At(c).date = d; }
    // There is no screen to scroll, so this does nothing.
    void ScrollToEnd(int) override {}

    const WindowTable& Table() const { return m_table; }

private:
    struct Item {
        std::string text;
        bool selected = false, checked = false;
        // New items start white.
        Rgb colour{255, 255, 255};
    };
    struct Control {
        std::string text;
        bool visible = true, enabled = true, checked = false;
        // -1 means no item is chosen; ListIndex and SetListIndex keep it in the range -1 to the
        // item count minus one.
        int index = -1;
        std::vector<Item> items;
        Date date{};
    };
    Control& At(int c);
    const Control& At(int c) const;
    Item* ItemAt(int c, int item);
    const Item* ItemAt(int c, int item) const;

    // Held by reference, so the table must outlive the view; MainWindowTable returns a static,
    // which meets this for the main window.
    const WindowTable& m_table;
    std::string m_title;
    std::vector<Control> m_controls;
};

}  // namespace ledrovo
