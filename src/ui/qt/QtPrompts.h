#pragma once
// Message boxes, input boxes and the folder browser shown as Qt dialogs.
#include <QWidget>

#include "services/Prompts.h"

namespace ledrovo {

class QtPrompts : public IPrompts {
public:
    Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                  int defaultButton = 0) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText = {}) override;
    std::string BrowseForFolder(const std::string& title) override;
    void SetHourglass(bool on) override;
};

}  // namespace ledrovo
