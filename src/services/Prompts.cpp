/*
 * Holds the prompt logic shared by all front ends: the answer each button set gives by default,
 * the error-trap message shown through any IPrompts, and HeadlessPrompts. HeadlessPrompts writes
 * each box to its stream and answers at once with the default, an empty text or a cancel.
 */
#include "services/Prompts.h"

#include <ostream>

namespace ledrovo {
namespace {
std::string Printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // CR and CRLF both become a single LF, so a logged box never holds a bare carriage return.
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

Answer DefaultAnswer(Buttons buttons, int defaultButton) {
    switch (buttons) {
        case Buttons::OK:
            return Answer::OK;
        case Buttons::OKCancel:
            return defaultButton == 1 ? Answer::Cancel : Answer::OK;
        case Buttons::YesNo:
            return defaultButton == 1 ? Answer::No : Answer::Yes;
        case Buttons::YesNoCancel:
            // defaultButton picks by position: for YesNoCancel, 1 is No and 2 is Cancel. Any other
            // value, out of range included, gives the first button.
            return defaultButton == 2 ? Answer::Cancel : defaultButton == 1 ? Answer::No : Answer::Yes;
    }
    return Answer::OK;
}

Answer HeadlessPrompts::MsgBox(const std::string& text, Buttons buttons, Icon, const std::string& title,
                               int defaultButton) {
    const Answer a = DefaultAnswer(buttons, defaultButton);
    // This array is indexed by the Answer enum, whose order is OK, Cancel, Yes, No.
    static const char* const kNames[] = {"OK", "Cancel", "Yes", "No"};
    m_out << "[" << title << "] " << Printable(text) << " -> " << kNames[static_cast<int>(a)] << std::endl;
    return a;
}

std::string HeadlessPrompts::InputBox(const std::string& prompt, const std::string& title, const std::string&) {
    m_out << "[" << title << "] " << Printable(prompt) << " -> (empty)" << std::endl;
    return {};
}

std::string HeadlessPrompts::BrowseForFolder(const std::string& title) {
    m_out << "[" << title << "] -> (cancelled)" << std::endl;
    return {};
}

std::string ErrorTrapText(const std::string& label) {
    return "Error! in " + label + ", please inform " + kSupportEmail + " with some description";
}

void ShowErrorTrap(IPrompts& prompts, const std::string& label) {
    prompts.MsgBox(ErrorTrapText(label), Buttons::OK, Icon::Exclamation, "Ehh  Error!");
}

}  // namespace ledrovo
