#pragma once
// Each exchange's daily file by date: the section of the table of sources it comes from (the old
// layout's up to 5 July 2024, the exchanges' common layout's from 8 July 2024; the profile names
// both), and the names it takes in the data folder on its way to the converter. The addresses are the
// table's; the layouts' first dates and the names are the program's.
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"

namespace ledrovo {

enum class SourceKind { Zip, PlainCsv };
enum class SourceLayout { Old, Common };

// First date of the exchanges' common layout (8 July 2024).
Date CommonLayoutFrom();
// The last session of the old layout (5 July 2024), the date a check asks the old sections for.
Date OldLayoutLast();

// One date's file of an exchange, with the paths it passes through.
struct DayFile {
    std::string section;      // its sources' section; empty when the exchange has no file
    std::string localPath;    // where the transfer puts it
    std::string memberPath;   // the CSV unpacked from it (the fetched file itself when not zipped)
    std::string dayFilePath;  // what the converter reads (a common-layout file is rewritten to it)
    SourceKind kind = SourceKind::Zip;
    SourceLayout layout = SourceLayout::Old;
};
DayFile DayFileFor(Exchange exchange, Date d, const std::string& dataFolder);

// The path under which a case-insensitive file system would find path: the exact one when it
// exists, otherwise a file in the same folder whose name differs only in letter case.
std::string FindFileNoCase(const std::string& path);

}  // namespace ledrovo
