#pragma once
// Where the program fetches each kind of file: the table of sources, read at run time. The program
// folder ships sources.ini; a user's sources.user.ini beside the data folders replaces whole sections
// of it. One section per kind of file (SourceSections.h), its sources numbered in the order they are
// tried:
//
//   [nse-equity-common]
//   1=https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_{date:YYYYMMDD}_F_0000.csv.zip
//   2=daily-reports:CM-UDIFF-BHAVCOPY-CSV
//
// An address is written as it is sent (URL-encoded: a brace or a quote inside it is %7B, %22 ...);
// the forms in braces stand for dates: {date:FMT} the session, {from:FMT} and {to:FMT} the ends of a
// range (a month of corporate actions), {year} the year asked for, {key} the key of NSE's
// daily-reports list (CM, FO). FMT is made of DD, MM, YYYY, YY, MON (JAN), Mon (Jan) and separators
// that are no letters. "daily-reports:<fileKey>" is the address NSE's daily-reports list gives
// (filePath + fileActlName) for the entry with that key and the session's trading date. Lines
// beginning with ';' or '#' are comments.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"

namespace ledrovo {

inline constexpr char kSourcesFileName[] = "sources.ini";
inline constexpr char kUserSourcesFileName[] = "sources.user.ini";
inline constexpr std::string_view kDailyReportsPrefix = "daily-reports:";

// One way to get a file of a section.
struct Source {
    std::string section;
    int number = 0;         // its place in the section: 1 is tried first
    bool user = false;      // from the user's table
    std::string address;    // with its forms in braces; empty for a daily-reports source
    std::string reportKey;  // the daily-reports entry's fileKey; empty for an address
    // "nse-equity 2", "nse-equity-common 1 user": how the log and the ledger name it.
    std::string Label() const;
    bool IsDailyReports() const { return !reportKey.empty(); }
    // The address or "daily-reports:<fileKey>", as the table writes it.
    std::string Written() const;
    bool operator==(const Source&) const = default;
};

// What the forms of an address stand for.
struct AddressDates {
    Date date{};        // {date:FMT}
    Date from{}, to{};  // {from:FMT}, {to:FMT}
    int year = 0;       // {year}
    std::string key;    // {key}
};
// A session's: its date, a range of that day alone, its year.
AddressDates DatesOf(Date d);

// The address to fetch: source's address with every form replaced.
std::string AddressOf(const Source& source, const AddressDates& dates);
std::string AddressOf(const Source& source, Date d);
// Whether the address has the form (for example "{year}").
bool HasForm(const Source& source, std::string_view form);

class SourceTable {
public:
    // A table read from its text; user marks the user's table. Fails with "line N: what is wrong"
    // at the first line that cannot be read: an unknown section or form, a line without '=', a
    // number given twice, an address that is no http(s) address.
    static Result<SourceTable> Parse(std::string_view text, bool user);

    // The sources of a section in the order they are tried; none when the table lacks it.
    const std::vector<Source>& Section(std::string_view name) const;
    bool Has(std::string_view name) const;
    // The sections the table has, by name.
    std::vector<std::string> Sections() const;
    // Each section of other replaces this table's section of that name, whole.
    void ReplaceSections(const SourceTable& other);

    bool operator==(const SourceTable&) const = default;

private:
    std::map<std::string, std::vector<Source>, std::less<>> m_sections;
};

// The table a run uses and what it says about the user's table: which sections it replaced, or why
// it was refused (the file, the line and what is wrong).
struct LoadedSources {
    SourceTable table;
    std::vector<std::string> notes;
};

// sources.ini of programFolder with sources.user.ini of dataRoot over it; a user's table that cannot
// be read is refused whole (a note says why) and the shipped one is used. Fails, naming the file, when
// the shipped table cannot be read.
Result<LoadedSources> LoadSources(const std::string& programFolder, const std::string& dataRoot);

}  // namespace ledrovo
