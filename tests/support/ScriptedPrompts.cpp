/*
 * Each prompt records what was shown before taking its answer from the front of a scripted queue.
 * A test can therefore check every box, even after the script has run out.
 */
#include "support/ScriptedPrompts.h"

namespace testsupport {

ledrovo::Answer ScriptedPrompts::MsgBox(const std::string& text, ledrovo::Buttons buttons, ledrovo::Icon icon,
                                        const std::string& title, int defaultButton) {
    shown.push_back({"msg", text, title, buttons, icon, defaultButton});
    // With no scripted answer left, the box returns what ledrovo::DefaultAnswer gives for these
    // buttons and default button.
    if (answers.empty()) return ledrovo::DefaultAnswer(buttons, defaultButton);
    auto a = answers.front();
    answers.pop_front();
    return a;
}

std::string ScriptedPrompts::InputBox(const std::string& prompt, const std::string& title, const std::string&) {
    shown.push_back({"input", prompt, title});
    // InputBox and BrowseForFolder draw on the one inputs queue, so strings must be queued in the
    // order the run asks for them.
    if (inputs.empty()) return {};
    auto s = inputs.front();
    inputs.pop_front();
    return s;
}

std::string ScriptedPrompts::BrowseForFolder(const std::string& title) {
    shown.push_back({"folder", {}, title});
    if (inputs.empty()) return {};
    auto s = inputs.front();
    inputs.pop_front();
    return s;
}

int ScriptedPrompts::Count(const std::string& kind) const {
    int n = 0;
    for (const auto& b : shown) n += b.kind == kind;
    return n;
}

}  // namespace testsupport
