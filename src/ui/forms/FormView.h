#pragma once
// What a form asks of its window: each control is named by its row in the window's table. A view
// carries out what it is asked and reports the user's actions to its form; setting a value here
// never raises an event back, so the form itself runs the handlers that a change from code runs.
#include <string>
#include <vector>

#include "base/Dates.h"
#include "ui/forms/ControlTable.h"

namespace ledrovo {

class IFormView {
public:
    virtual ~IFormView() = default;

    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;

    // Caption of a label, button, check box or frame; the whole text of a log box or a text box.
    virtual std::string Text(int control) const = 0;
    virtual void SetText(int control, const std::string& text) = 0;

    virtual bool Visible(int control) const = 0;
    virtual void SetVisible(int control, bool visible) = 0;
    virtual bool Enabled(int control) const = 0;
    virtual void SetEnabled(int control, bool enabled) = 0;

    // Check boxes.
    virtual bool Checked(int control) const = 0;
    virtual void SetChecked(int control, bool checked) = 0;

    // Lists: the chosen entry of a drop-down list, the current item of a list; -1 for none.
    virtual int ListIndex(int control) const = 0;
    virtual void SetListIndex(int control, int index) = 0;
    virtual int ItemCount(int control) const = 0;
    virtual std::string ItemText(int control, int item) const = 0;
    virtual void SetItems(int control, const std::vector<std::string>& items) = 0;
    virtual void AddItem(int control, const std::string& text) = 0;
    virtual void SetItemText(int control, int item, const std::string& text) = 0;
    virtual bool ItemSelected(int control, int item) const = 0;
    virtual void SetItemSelected(int control, int item, bool selected) = 0;
    virtual bool ItemChecked(int control, int item) const = 0;
    virtual void SetItemChecked(int control, int item, bool checked) = 0;
    // Day grids: the colour a cell is painted in.
    virtual void SetItemColour(int control, int item, Rgb colour) = 0;

    // Date pickers.
    virtual Date DateValue(int control) const = 0;
    virtual void SetDateValue(int control, Date d) = 0;

    // Log boxes: the newest line in view.
    virtual void ScrollToEnd(int control) = 0;
};

}  // namespace ledrovo
