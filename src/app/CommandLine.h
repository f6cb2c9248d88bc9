#pragma once
// The command line of a scheduled run: AUTO, the exchange, what to fetch, and DOWNLOADONLY.
#include <string>

#include "base/Exchanges.h"

namespace ledrovo {

struct CommandLine {
    bool autoMode = false;
    int exchange = kNSE;
    int option = kEodAndIndices;  // a DownloadOption, kExportOnly included
    bool downloadOnly = false;    // no export after the download
    bool operator==(const CommandLine&) const = default;
};

// Splits at every single blank (two blanks give an empty token between them) and reads the tokens
// by position, without regard to letter case; positions after AUTO are read only after AUTO.
CommandLine ParseCommandLine(const std::string& argText);
// The argument text as one string: the arguments joined by single blanks.
std::string ArgumentText(int argc, char** argv);

}  // namespace ledrovo
