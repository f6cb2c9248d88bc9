#pragma once
// Prompts answered from a script; every box shown is recorded.
#include <deque>
#include <string>
#include <vector>

#include "services/Prompts.h"

namespace testsupport {

struct ShownBox {
    std::string kind;  // "msg", "input" or "folder"
    std::string text, title;
    ledrovo::Buttons buttons = ledrovo::Buttons::OK;
    ledrovo::Icon icon = ledrovo::Icon::None;
    int defaultButton = 0;
};

class ScriptedPrompts : public ledrovo::IPrompts {
public:
    std::deque<ledrovo::Answer> answers;  // message boxes; empty = default button
    std::deque<std::string> inputs;       // input boxes and folder browser; empty = ""
    std::vector<ShownBox> shown;
    int hourglass = 0;

    ledrovo::Answer MsgBox(const std::string& text, ledrovo::Buttons buttons, ledrovo::Icon icon,
                           const std::string& title, int defaultButton = 0) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText = {}) override;
    std::string BrowseForFolder(const std::string& title) override;
    void SetHourglass(bool on) override { hourglass += on ? 1 : -1; }

    int Count(const std::string& kind) const;
};

}  // namespace testsupport
