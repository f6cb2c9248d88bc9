/*
 * Converts a BSE bhavcopy line by line into AmiBroker import records and, when asked, into
 * Metastock records. A Columns object starts at the fixed places of the old layout and is remapped
 * whenever a header line names the columns. Each data row is then split into views, checked for
 * enough fields, filtered by scrip code and written out. ConvertBseDayFile hands this stream
 * conversion to ConvertDayFile, which opens the files and replaces the outputs.
 */
#include "convert/BseConverter.h"

#include <array>
#include <memory>
#include <vector>

#include "convert/Columns.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace {
constexpr std::string_view kImportHeader = "SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN";
constexpr std::string_view kMetastockHeader = "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>";
// Codes from here on are not equity scrips.
constexpr double kFirstNonEquityCode = 600000;

// The columns read, by their header names, and where a file without a header has them.
enum Column : size_t { kCode, kName, kOpen, kHigh, kLow, kClose, kShares, kPrevClose, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kNames = {"SC_CODE", "SC_NAME", "OPEN",       "HIGH",
                                                               "LOW",     "CLOSE",   "NO_OF_SHRS", "PREVCLOSE"};
// Positions in the order of the Column enum for a file with no header: code at 0, name at 1, OPEN
// at 4 through CLOSE at 7, PREVCLOSE at 9, NO_OF_SHRS at 11.
constexpr std::array<size_t, kColumnCount> kPlaces = {0, 1, 4, 5, 6, 7, 11, 9};

// A line that begins "SC_CODE" is written as a header line; one with a field SC_CODE names the
// columns, and so is a first line that does, wherever the exchange puts the column.
bool NamesColumns(const std::vector<std::string_view>& fields) {
    // Any field may be the SC_CODE column; its place on the line does not matter.
    for (const std::string_view field : fields)
        if (SameColumnName(field, kNames[kCode])) return true;
    return false;
}
}  // namespace

Result<> CheckBseColumns(std::string_view header) {
    std::vector<std::string_view> fields;
    SplitView(header, ',', fields);
    // A line that names no column is read as data, so there is nothing to check.
    if (!NamesColumns(fields)) return Ok();
    Columns columns(kPlaces);
    return columns.Map(fields, kNames);
}

Result<> ConvertBseStream(std::istream& day, Date tradeDate, std::ostream& import, std::ostream* metastock,
                          const ConvertOptions& options, IDayRows* rows) {
    const std::string dateText = FormatDate(tradeDate, kBseDatePattern);
    const std::string msDateText = FormatDate(tradeDate, kFileDatePattern);
    std::string line, out, msOut;
    std::vector<std::string_view> f;
    size_t number = 0;
    Columns c(kPlaces);

    // Reading stops at the end of the stream or at the first empty line, whichever comes first.
    while (ReadLine(day, line) && !line.empty()) {
        ++number;
        // The header line; the first line is one too when it names the columns.
        const bool begins = line.compare(0, 7, "SC_CODE") == 0;
        // Only a line that begins with SC_CODE, or the first line, is tested as a header. A first
        // line that names no columns falls through and is read as data.
        if (begins || number == 1) {
            SplitView(line, ',', f);
            const bool names = NamesColumns(f);
            if (names)
                if (auto r = c.Map(f, kNames); !r) return r;
            if (begins || names) {
                WriteRecord(import, kImportHeader);
                if (metastock) WriteRecord(*metastock, kMetastockHeader);
                continue;
            }
        }
        SplitView(line, ',', f);
        // c.Needed() depends on the current mapping, so a short row fails instead of indexing past
        // its fields.
        if (f.size() < c.Needed())
            return Fail("line " + std::to_string(number) + " has fewer than " + std::to_string(c.Needed()) + " fields");

        const bool codeAsSymbol = options.codeAsSymbol;
        const std::string_view codeText = f[c[kCode]], name = f[c[kName]];
        const std::string_view symbol = codeAsSymbol ? codeText : name;
        const std::string_view fullName = codeAsSymbol ? name : codeText;
        const auto code = ParseNumber(codeText);
        if (!code)
            return Fail("line " + std::to_string(number) + ": scrip code \"" + std::string(codeText) +
                        "\" is not a number");
        // Codes of 600000 or more are still handed to rows, marked as not imported, but they write
        // nothing: code 500325 is imported and 700123 is not.
        const bool imported = *code < kFirstNonEquityCode;
        if (rows) rows->Row({symbol, {}, f[c[kClose]], f[c[kPrevClose]], {}, imported});
        if (!imported) continue;

        out.clear();
        out.append(symbol);
        out += ',';
        out.append(fullName);
        out += ',';
        out += dateText;
        // Open, high, low, close and shares, in the order of the header written above.
        for (const size_t i : {kOpen, kHigh, kLow, kClose, kShares}) {
            out += ',';
            out.append(f[c[i]]);
        }
        WriteRecord(import, out);
        if (metastock) {
            msOut.clear();
            msOut.append(symbol);
            msOut += ',';
            msOut.append(fullName);
            // Metastock records add the period D and give the date in kFileDatePattern, not the
            // BSE pattern of the import file.
            msOut += ",D,";
            msOut += msDateText;
            for (const size_t i : {kOpen, kHigh, kLow, kClose, kShares}) {
                msOut += ',';
                msOut.append(f[c[i]]);
            }
            WriteRecord(*metastock, msOut);
        }
    }
    // A read error fails and a clean end does not. Either output left in a failed state fails the
    // whole conversion, so ConvertDayFile can keep the old files.
    if (day.bad()) return Fail("cannot read the day file");
    if (!import || (metastock && !*metastock)) return Fail("cannot write the output");
    return {};
}

Result<> ConvertBseDayFile(const std::string& dayFile, const std::string& importFile, Date tradeDate,
                           const ConvertOptions& options, IDayRows* rows) {
    return ConvertDayFile(dayFile, importFile,
                          options.createMetastock ? MetastockPathFromImportFile(importFile) : std::string(),
                          [&](std::istream& day, ConvertOutputs& out) {
                              return ConvertBseStream(day, tradeDate, out.import, out.metastock, options, rows);
                          });
}

}  // namespace ledrovo
