#pragma once
// Unpacks a downloaded ZIP archive into a data folder.
#include <string>

#include "base/Prompts.h"

namespace ledrovo {

enum class ExtractOutcome {
    Ok,              // every member written
    MissingArchive,  // no such file, or not readable
    NotAnArchive,    // not a ZIP archive
    Damaged,         // the archive ended early or a member failed its check; complete members are kept
    Refused,         // a member would leave the folder (absolute, "..", link outside); the rest written
    NoPassword,      // a protected member was skipped: no (or a wrong) password
    WriteFailed,     // a member could not be written into the folder
};

struct ExtractResult {
    ExtractOutcome outcome = ExtractOutcome::Ok;
    std::string reason;  // empty when ok
    int written = 0;     // files, folders and links written
    explicit operator bool() const { return outcome == ExtractOutcome::Ok; }
};

// Asks the user for the password of a protected archive. Once the user gave none, no archive asks
// again for as long as this object lives (the program's life in a window run).
class ArchivePasswords {
public:
    explicit ArchivePasswords(IPrompts& prompts) : m_prompts(prompts) {}

    // Asks "Please Enter The Password!" unless an earlier empty answer ended the asking. Answers 0
    // with the password in p (at most n - 1 characters, NUL-terminated), 1 without a password.
    int Ask(char* p, int n);
    bool Skipping() const { return m_skip; }

private:
    IPrompts& m_prompts;
    bool m_skip = false;
};

// Size of the password buffer the extraction hands to ArchivePasswords::Ask.
inline constexpr int kPasswordBufferSize = 81;

// Every member into folder, keeping stored sub-folders and replacing existing files without a
// question. A member is written to a temporary file and renamed into place only when complete.
ExtractResult ExtractArchive(const std::string& archive, const std::string& folder, ArchivePasswords& passwords);

}  // namespace ledrovo
