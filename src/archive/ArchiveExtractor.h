#pragma once
// Unpacks a downloaded ZIP archive into a data folder.
#include <functional>
#include <string>

#include "base/Result.h"

namespace ledrovo {

// What an extraction that did not write every member came to; the first problem met names it.
struct ExtractFailure {
    enum class Kind {
        MissingArchive,  // no such file, or not readable
        NotAnArchive,    // not a ZIP archive
        Damaged,         // the archive ended early or a member failed its check; complete members are kept
        Refused,         // a member would leave the folder (absolute, "..", link outside); the rest written
        NoPassword,      // a protected member was skipped: no (or a wrong) password
        WriteFailed,     // a member could not be written into the folder
    };
    Kind kind = Kind::Damaged;
    std::string reason;
    int written = 0;  // files, folders and links written all the same
};

// An extraction that wrote every member.
struct ExtractStats {
    int written = 0;  // files, folders and links written
};

using ExtractResult = Result<ExtractStats, ExtractFailure>;

// Asks for the password of a protected archive through the question it is given, which answers the
// typed text (empty: no password). Once the answer was empty, no archive asks again for as long as
// this object lives (the program's life in a window run).
class ArchivePasswords {
public:
    using Question = std::function<std::string()>;
    explicit ArchivePasswords(Question ask) : m_ask(std::move(ask)) {}

    // Asks unless an earlier empty answer ended the asking. Answers 0 with the password in p (at most
    // n - 1 characters, NUL-terminated), 1 without a password.
    int Ask(char* p, int n);
    bool Skipping() const { return m_skip; }

private:
    Question m_ask;
    bool m_skip = false;
};

// Size of the password buffer the extraction hands to ArchivePasswords::Ask.
inline constexpr int kPasswordBufferSize = 81;

// Every member into folder, keeping stored sub-folders and replacing existing files without a
// question. A member is written to a temporary file and renamed into place only when complete.
ExtractResult ExtractArchive(const std::string& archive, const std::string& folder, ArchivePasswords& passwords);

}  // namespace ledrovo
