#pragma once
// Unpacks a downloaded ZIP archive into a data folder.
#include <string>

#include "base/RunState.h"

namespace modUnzip {

enum class Outcome {
    Ok,              // every member written
    MissingArchive,  // no such file, or not readable
    NotAnArchive,    // not a ZIP archive
    Damaged,         // the archive ended early or a member failed its check; complete members are kept
    Refused,         // a member would leave the folder (absolute, "..", link outside); the rest written
    NoPassword,      // a protected member was skipped: no (or a wrong) password
    WriteFailed,     // a member could not be written into the folder
};

struct ExtractResult {
    Outcome outcome = Outcome::Ok;
    std::string reason;  // empty when ok
    int written = 0;     // files, folders and links written
    explicit operator bool() const { return outcome == Outcome::Ok; }
};

// Every member into folder, keeping stored sub-folders and replacing existing files without a
// question. A member is written to a temporary file and renamed into place only when complete.
ExtractResult ExtractArchive(ledrovo::RunState& run, const std::string& archive, const std::string& folder);

// Size of the password buffer the extraction hands to UnzipPassword.
inline constexpr int kPasswordBufferSize = 81;

// Asks "Please Enter The Password!" unless an earlier empty answer set the run's skip flag. Answers 0
// with the password in p (at most n - 1 characters, NUL-terminated), 1 without a password.
int UnzipPassword(ledrovo::RunState& run, char* p, int n, const std::string& prompt, const std::string& memberName);

}  // namespace modUnzip
