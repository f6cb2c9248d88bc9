#pragma once
// Where each exchange's daily files come from: one table of sources per exchange, by date, and
// the names a date's file takes in the data folder on its way to the converter.
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"

namespace ledrovo {

enum class SourceKind { Zip, PlainCsv };
enum class SourceLayout { Old, Common };

// The last entry whose first date is not after D gives D's file, so a change of address is one
// line of the table.
struct DaySource {
    Date from;              // first date the entry applies to
    const char* address;    // date forms in braces, e.g. {yyyymmdd}; {MMM} in capitals gives JUL
    const char* localName;  // the fetched file in the data folder, same date forms
    // The CSV in the archive, same date forms; none: the archive's name without ".zip" (or the
    // fetched file itself when it is not zipped).
    const char* memberName;
    // The file the exchange's converter reads, same date forms; none for NSE, whose day file is
    // named like every per-date file.
    const char* dayFileName;
    SourceKind kind;
    SourceLayout layout;
};

// First date of the exchanges' common layout (8 July 2024).
Date CommonLayoutFrom();
// The table of an exchange (NSE, BSE, F&O); empty for the others.
const std::vector<DaySource>& DaySources(Exchange exchange);

// One date's file of an exchange, with the paths it passes through.
struct DayFile {
    std::string address;      // empty when the exchange has no file for the date
    std::string localPath;    // where the transfer puts it
    std::string memberPath;   // the CSV unpacked from it (the fetched file itself when not zipped)
    std::string dayFilePath;  // what the converter reads (a common-layout file is rewritten to it)
    SourceKind kind = SourceKind::Zip;
    SourceLayout layout = SourceLayout::Old;
};
DayFile DayFileFor(Exchange exchange, Date d, const std::string& dataFolder);

// The NSE open-interest file (the exchange's daily delivery file) and the F&O lot file.
std::string OpenInterestAddress(Date d);
std::string LotFileAddress();

// The path under which a case-insensitive file system would find path: the exact one when it
// exists, otherwise a file in the same folder whose name differs only in letter case.
std::string FindFileNoCase(const std::string& path);

}  // namespace ledrovo
