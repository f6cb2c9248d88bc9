/*
 * Keeps each row of a window table as plain fields in memory, one control per row in table order,
 * and reads and writes them by row number. A row number outside the table throws. An item index
 * outside a control's list is ignored by the setters, and the getters answer with an empty string,
 * false or a default colour.
 */
#include "ui/forms/PlainFormView.h"

#include <stdexcept>

namespace ledrovo {

PlainFormView::PlainFormView(const WindowTable& table) : m_table(table), m_title(table.caption) {
    // The control list is sized once, because rows are never added after construction.
    m_controls.reserve(table.controls.size());
    for (const ControlRow& s : table.controls) {
        Control c;
        c.text = s.caption;
        // A row styled kHidden starts invisible.
        c.visible = (s.style & kHidden) == 0;
        for (const auto& text : s.items) c.items.push_back({text});
        // A DropDown that has items starts on its first one. Every other kind, and an empty
        // DropDown, keeps -1, which means nothing is chosen; for example cboSource starts at 0 and
        // cboFilter stays at -1.
        if (s.kind == ControlKind::DropDown && !c.items.empty()) c.index = 0;
        m_controls.push_back(std::move(c));
    }
}

PlainFormView::Control& PlainFormView::At(int c) {
    // The non-const overload calls the const one, so the bounds check lives in one place. Casting
    // the result back is valid because this call is made on a non-const object.
    return const_cast<Control&>(static_cast<const PlainFormView*>(this)->At(c));
}

const PlainFormView::Control& PlainFormView::At(int c) const {
    // A row outside the table is a fault of the form, not of the user's input.
    if (c < 0 || c >= static_cast<int>(m_controls.size())) throw std::out_of_range("no control " + std::to_string(c));
    return m_controls[static_cast<size_t>(c)];
}

PlainFormView::Item* PlainFormView::ItemAt(int c, int item) {
    auto& items = At(c).items;
    // A bad item index gives null, but a bad row still throws inside At.
    return item >= 0 && item < static_cast<int>(items.size()) ? &items[static_cast<size_t>(item)] : nullptr;
}

const PlainFormView::Item* PlainFormView::ItemAt(int c, int item) const {
    const auto& items = At(c).items;
    return item >= 0 && item < static_cast<int>(items.size()) ? &items[static_cast<size_t>(item)] : nullptr;
}

void PlainFormView::SetListIndex(int c, int index) {
    Control& control = At(c);
    // An index out of range clears the choice to -1 rather than throwing: with cboSource's five
    // items, 5 gives -1.
    control.index = index >= 0 && index < static_cast<int>(control.items.size()) ? index : -1;
}

std::string PlainFormView::ItemText(int c, int item) const {
    const Item* i = ItemAt(c, item);
    return i ? i->text : std::string();
}

void PlainFormView::SetItems(int c, const std::vector<std::string>& items) {
    Control& control = At(c);
    control.items.clear();
    for (const auto& text : items) control.items.push_back({text});
    // Replacing the items also clears the choice, even for a DropDown, unlike the constructor, so
    // the caller must set the index again.
    control.index = -1;
}

void PlainFormView::SetItemText(int c, int item, const std::string& text) {
    if (Item* i = ItemAt(c, item)) i->text = text;
}

bool PlainFormView::ItemSelected(int c, int item) const {
    const Item* i = ItemAt(c, item);
    return i && i->selected;
}

void PlainFormView::SetItemSelected(int c, int item, bool selected) {
    if (Item* i = ItemAt(c, item)) i->selected = selected;
}

bool PlainFormView::ItemChecked(int c, int item) const {
    const Item* i = ItemAt(c, item);
    return i && i->checked;
}

void PlainFormView::SetItemChecked(int c, int item, bool checked) {
    if (Item* i = ItemAt(c, item)) i->checked = checked;
}

void PlainFormView::SetItemColour(int c, int item, Rgb colour) {
    if (Item* i = ItemAt(c, item)) i->colour = colour;
}

Rgb PlainFormView::ItemColour(int c, int item) const {
    const Item* i = ItemAt(c, item);
    // A missing item answers with a default-constructed Rgb, not the white that a new item starts
    // with.
    return i ? i->colour : Rgb{};
}

}  // namespace ledrovo
