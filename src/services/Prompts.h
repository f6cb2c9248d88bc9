#pragma once
// Message boxes, input boxes, the folder browser and the hourglass go through this interface:
// the windows show them, tests script the answers, a headless automatic run prints them.
#include <iosfwd>
#include <string>

namespace ledrovo {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Exclamation, Question, Critical };
enum class Answer { OK, Cancel, Yes, No };

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // defaultButton counts the buttons from 0 (VB's vbDefaultButton1 = 0).
    virtual Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                          int defaultButton = 0) = 0;
    // Returns the typed text; Cancel answers the empty text.
    virtual std::string InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText = {}) = 0;
    // Returns the chosen folder, or the empty text when cancelled.
    virtual std::string BrowseForFolder(const std::string& title) = 0;
    virtual void SetHourglass(bool /*on*/) {}
};

// The answer a box gives when its default button is taken.
Answer DefaultAnswer(Buttons buttons, int defaultButton);

// Writes every box to a stream (standard error) and takes its default button; input boxes answer
// empty. A scheduled run never waits for a click nobody can give.
class HeadlessPrompts : public IPrompts {
public:
    explicit HeadlessPrompts(std::ostream& out) : m_out(out) {}
    Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                  int defaultButton = 0) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText = {}) override;
    std::string BrowseForFolder(const std::string& title) override;

private:
    std::ostream& m_out;
};

// The support address named in every error-trap message.
inline constexpr const char* kSupportEmail = "support@ledrovo.in";

// The error trap of a routine: "Error! in <label>, please inform <address> with some description"
// titled "Ehh  Error!" with the exclamation icon.
std::string ErrorTrapText(const std::string& label);
void ShowErrorTrap(IPrompts& prompts, const std::string& label);

}  // namespace ledrovo
