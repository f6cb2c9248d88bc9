#pragma once
// The controls of a window table built as Qt widgets on a top-level widget, and the generic part
// of a view: what a form asks of a control by its row. Values set from here raise no signal.
#include <QWidget>
#include <string>
#include <vector>

#include "ui/forms/ControlTable.h"
#include "ui/forms/FormView.h"

class QListWidgetItem;

namespace ledrovo {

// 15 twips a pixel at 96 dpi.
constexpr int Tw(int twips) {
    return (twips + 7) / 15;
}

class QtFormView : public virtual IFormView {
public:
    // Builds table's controls on window and sizes, titles and colours window; a resizable window may
    // grow beyond its table size, never shrink below it.
    QtFormView(QWidget* window, const WindowTable& table);
    // The window outlives this part of its view: it stops asking it to lay out.
    ~QtFormView() override;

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

    QWidget* Widget(int c) const { return m_widgets.at(static_cast<size_t>(c)); }
    template <class T>
    T* As(int c) const {
        return qobject_cast<T*>(Widget(c));
    }
    const WindowTable& Table() const { return m_table; }
    // Places the controls for the window's size: at their table places, moved by their anchors in
    // a window the user made larger.
    void Layout();

private:
    QWidget* Build(const ControlRow& table, QWidget* parent);
    // Name, font, tool tip, colours, place and visibility of a built control.
    void Design(QWidget* w, const ControlRow& c, QWidget* parent);
    QListWidgetItem* Item(int c, int item) const;

    QWidget* m_window;
    QObject* m_resizeWatch = nullptr;
    const WindowTable& m_table;
    std::vector<QWidget*> m_widgets;
    std::vector<std::string> m_texts;  // captions as the form set them
};

// Texts in the program use CR or CR LF between lines; Qt wants LF.
QString DisplayText(const std::string& text);

}  // namespace ledrovo
