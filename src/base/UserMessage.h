#pragma once
// What a subsystem has to tell the user, as a value: the forms show it as a message box, an
// unattended run writes it to standard error. The subsystem never shows it itself.
#include <string>

namespace ledrovo {

struct UserMessage {
    enum class Kind {
        Information,  // the information icon and OK
        Warning,      // the exclamation icon and OK
        ErrorTrap,    // the error trap of a routine: text is the routine's label ("ExportInAmi")
    };
    Kind kind = Kind::Information;
    std::string text;
    std::string title;
    bool operator==(const UserMessage&) const = default;
};

}  // namespace ledrovo
