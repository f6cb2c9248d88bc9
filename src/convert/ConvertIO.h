#pragma once
// What the converters share: line reading and splitting, numbers and dates as the exchange files
// write them, and output files that appear only when complete. A conversion returns a Result<>
// whose reason the download run logs.
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"
#include "base/Text.h"

namespace ledrovo {

// The choices a conversion follows, taken once when the run is asked for.
struct ConvertOptions {
    bool filterAll = false, filterEQ = true, filterBE = true;  // NSE series filter
    bool codeAsSymbol = false;                                 // BSE: the code is the ticker
    bool optionData = false;                                   // F&O: options too
    bool createMetastock = false;                              // a Metastock file beside the import file
    bool operator==(const ConvertOptions&) const = default;
};

// One row of a day file as the exchange wrote it, handed over while the file is converted: the
// texts live only during the call.
struct DayRow {
    std::string_view symbol;  // as the import file writes it
    std::string_view series;  // empty where the file has none (BSE: one row per scrip)
    std::string_view close, previousClose;
    std::string_view isin;  // empty where the file has none
    bool imported = false;  // the row went to the import file (the series filter, the scrip codes)
};

// Whoever reads the rows of a day file while it is converted. A conversion that fails part-way has
// handed over some rows: the reader keeps nothing until told the conversion succeeded.
class IDayRows {
public:
    virtual ~IDayRows() = default;
    virtual void Row(const DayRow& row) = 0;
};

// Reads one line without its ending; LF and CR LF endings both end a line. False at the end of the
// stream (a last line without ending is still returned).
bool ReadLine(std::istream& in, std::string& line);

// Whether the last character of in is a line feed; in is left at its start. A reply cut short
// mostly ends inside a line.
bool EndsWithLineBreak(std::istream& in);

// A finite decimal number as the exchange files write it ("75", ".27", "-1.25e3"); blanks around it
// are allowed, nothing else ("nan" and "inf" are no numbers).
std::optional<double> ParseNumber(std::string_view text);

// A day-month-year date of the calendar: "02-JAN-2008", "28-Mar-2019", "3-nov-1994" (English
// three-letter month names in any letter case, or a month number; one or two digits of day and
// month, four of year).
std::optional<Date> ParseDayMonthYear(std::string_view text);

// Rounds halves to the even neighbour and writes a whole number without separators; value must be
// finite.
std::string FormatWhole(double value);

// Writes line and CR LF.
inline void WriteRecord(std::ostream& out, std::string_view line) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.write("\r\n", 2);
}

// An output file written beside its target and renamed over it only by Commit, so a failed
// conversion leaves the earlier file of that name as it was.
class AtomicOutput {
public:
    explicit AtomicOutput(std::string target);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    bool IsOpen() const { return m_out.is_open(); }
    std::ostream& Stream() { return m_out; }
    const std::string& Target() const { return m_target; }
    Result<> Commit();

private:
    std::string m_target, m_temp;
    std::unique_ptr<char[]> m_buffer;
    std::ofstream m_out;
    bool m_committed = false;
};

// A day file read in large pieces: a stream's own buffer of a few kilobytes costs a system call for
// every few rows.
class DayFileInput {
public:
    explicit DayFileInput(const std::string& file);
    bool IsOpen() const { return m_in.is_open(); }
    std::ifstream& Stream() { return m_in; }

private:
    std::unique_ptr<char[]> m_buffer;
    std::ifstream m_in;
};

// target opened for writing; a failure names the file.
Result<std::unique_ptr<AtomicOutput>> OpenOutput(const std::string& target);

// The outputs of one day file's conversion, written through temporary files.
struct ConvertOutputs {
    std::ostream& import;
    std::ostream* metastock;  // null when no Metastock file is wanted
};

// Opens dayFile, the import file and, when metastockFile is not empty, the Metastock file; runs
// convert; and only when it succeeds puts both outputs in place and deletes the day file. A failure
// leaves every earlier file as it was.
Result<> ConvertDayFile(const std::string& dayFile, const std::string& importFile, const std::string& metastockFile,
                        const std::function<Result<>(std::istream& day, ConvertOutputs& out)>& convert);

// Removes a file if it exists (read-only files included).
void DeleteIfExists(const std::string& path);

}  // namespace ledrovo
