/*
 * Shows the program's prompts as modal Qt dialogs parented to the active window. MsgBox turns its
 * Buttons choice into an ordered list of standard buttons and answers. The same list gives meaning
 * to defaultButton as an index and maps the dialog's result back to an Answer. Prompt texts go
 * through DisplayText, so CR line ends show as line breaks.
 */
#include "ui/qt/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/qt/QtFormView.h"

namespace ledrovo {

Answer QtPrompts::MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                         int defaultButton) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(DisplayText(text));
    switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    // The order fixes what defaultButton means: with YesNoCancel, 0 is Yes, 1 is No and 2 is
    // Cancel.
    QList<QPair<QMessageBox::StandardButton, Answer>> order;
    switch (buttons) {
        case Buttons::OK:
            order = {{QMessageBox::Ok, Answer::OK}};
            break;
        case Buttons::OKCancel:
            order = {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
            break;
        case Buttons::YesNo:
            order = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
            break;
        case Buttons::YesNoCancel:
            order = {
                {QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
            break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& o : order) all |= o.first;
    box.setStandardButtons(all);
    // An out-of-range defaultButton sets no default, leaving the choice to Qt.
    if (defaultButton >= 0 && defaultButton < order.size()) box.setDefaultButton(order[defaultButton].first);
    const int result = box.exec();
    // exec returns the standard button that was pressed, so it is compared with each listed
    // button.
    for (const auto& o : order)
        if (o.first == result) return o.second;
    // Closed without an answer: the default button's.
    return DefaultAnswer(buttons, defaultButton);
}

std::string QtPrompts::InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    bool ok = false;
    const QString value =
        QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(title), DisplayText(prompt),
                              QLineEdit::Normal, QString::fromStdString(defaultText), &ok);
    // A cancelled dialog returns an empty string, the same as an accepted empty entry.
    return ok ? value.toStdString() : std::string();
}

std::string QtPrompts::BrowseForFolder(const std::string& title) {
    // Cancelling the folder dialog gives an empty string.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title)).toStdString();
}

void QtPrompts::SetHourglass(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Processing events here repaints the window with the wait cursor before the caller
        // blocks.
        QApplication::processEvents();  // let the window repaint before the blocking calls
    } else
        QApplication::restoreOverrideCursor();
}

}  // namespace ledrovo
