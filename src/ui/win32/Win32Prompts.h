#pragma once
// Message boxes through MessageBoxW, the input box as a small dialog, the system's folder picker
// and the hourglass pointer.
#include "services/Prompts.h"

namespace ledrovo {

// Controls of the input box, for whoever reads it back.
inline constexpr int kInputPromptId = 100;
inline constexpr int kInputEditId = 101;

class Win32Prompts : public IPrompts {
public:
    Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                  int defaultButton = 0) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText = {}) override;
    std::string BrowseForFolder(const std::string& title) override;
    void SetHourglass(bool on) override;
};

}  // namespace ledrovo
